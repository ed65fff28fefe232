#pragma once

#include <QByteArray>

class FuzzRandom;
class StreamValueGenerator;
struct StreamValue;

// Seeded damage to a stored value: first one change that knows the value's
// shape (a value wrapped in lists to past the bound or tens of thousands of
// levels, a count made huge, a string or byte array whose length lies, a
// string replaced by a name from a list of hostile ones, a value swapped for
// another or its type for another), then up to two blind ones (bit flips,
// cuts, insertions, deletions, copies, words of interest). A picture is
// damaged in its PNG chunks, and its checksums are mended half the time so
// that the reader goes on to what was changed.
class StreamMutator
{
public:
    StreamMutator(FuzzRandom& random, StreamValueGenerator& generator);

    QByteArray mutate(const StreamValue& value);

private:
    void shaped(const StreamValue& value, QByteArray& bytes);
    void picture(QByteArray& bytes);
    void blind(QByteArray& bytes);
    quint32 interestingWord();

    FuzzRandom& m_random;
    StreamValueGenerator& m_generator;
};
