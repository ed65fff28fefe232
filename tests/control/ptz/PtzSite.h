#pragma once

#include "OvraSimPtzRecord.h"
#include "QCurrentItem.h"
#include "TestKov.h"
#include "TestSimCore.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

class IfApp;
class IfVideoChannel;

// A PTZ record the server should have got: camera, command and its values
// (missing ones are 0).
struct ExpectedPtzRecord
{
    int camera;
    int command;
    std::vector<double> params;
};

// Fails the running test where the records differ from the expected ones.
void expectPtzRecords(const std::vector<ExpectedPtzRecord>& expected,
                      const std::vector<ovrasim::OvraSimPtzRecord>& got);

// The PTZ records the server got after `afterSeq`, waiting until there are
// at least `count` (and a moment longer, to see any extra one).
std::vector<ovrasim::OvraSimPtzRecord> ptzRecordsAfter(ovrasim::OvraSimServer& sim, uint64_t afterSeq,
                                                      size_t count);

// The real core connected over loopback to a simulated recording server
// whose camera 0 turns by speeds (PTZ kind 1) and camera 1 takes absolute
// positions (kind 2); cameras 2 and 3 have no PTZ. A root for tests with the
// core and a current item.
class PtzSite
{
public:
    // With core's own extra options ("-name value").
    explicit PtzSite(const QStringList& coreArguments = {});
    ~PtzSite();

    // The server of the site: four 320x240 cameras with the PTZ kinds above.
    static ovrasim::OvraSimConfig serverConfig();
    // Waits until the camera's channel in that core is attached, knows its
    // PTZ kind and PTZ records can go out (or until it is detached).
    static bool waitAttached(IfApp* app, int camera, bool attached = true);

    // Empty when everything started.
    QString error() const { return m_error; }

    // The live channel object of a camera.
    static QString channelName(int camera);
    // Waits until the camera's channel is attached, knows its PTZ kind and
    // PTZ records can go out (or until it is detached).
    bool waitAttached(int camera, bool attached = true);

    // The PTZ records the server got after `afterSeq`, waiting until there
    // are at least `count` (and a moment longer, to see any extra one).
    std::vector<ovrasim::OvraSimPtzRecord> ptzRecords(uint64_t afterSeq, size_t count);
    uint64_t lastSeq() const { return site->sim().log().lastSeq(); }

    void connectCore();
    void disconnectCore();

    QTemporaryDir dir;
    std::unique_ptr<TestSimCore> site;
    TestKov kov;
    std::unique_ptr<QCurrentItem> current;

private:
    QString m_error;
};
