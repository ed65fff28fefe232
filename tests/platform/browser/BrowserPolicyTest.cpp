// The rules of the browser layer that need no engine: how an address line's
// text is read, which addresses are refused, and when the engine may start.
#include "BrowserAddressPolicy.h"
#include "BrowserEngineGate.h"
#include "TestPrinters.h"

#include <QUrl>

#include <gtest/gtest.h>

// Blank text reads as about:blank, surrounding whitespace and line ends are trimmed, an absolute
// path becomes a file address, and a host with no scheme gets http.
TEST(BrowserPolicy, AddressesAreReadAsTheAddressLineShowsThem)
{
    struct Case {
        QString text;
        QString address;
    };
    const Case cases[] = {
        {"", "about:blank"},
        {"  \t ", "about:blank"},
        {"about:blank", "about:blank"},
        {"http://127.0.0.1:8080/a?x=1#f", "http://127.0.0.1:8080/a?x=1#f"},
        {"https://example.org/", "https://example.org/"},
        {"  http://example.org/a \r\n", "http://example.org/a"},
        {"file:///tmp/page.html", "file:///tmp/page.html"},
        {"/tmp/page.html", "file:///tmp/page.html"},
        {"example.org/a", "http://example.org/a"},
        {"127.0.0.1:8080/a", "http://127.0.0.1:8080/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrowserAddressPolicy::addressOf(c.text).toString(), c.address) << qPrintable(c.text);
}

TEST(BrowserPolicy, JavascriptAndDataAddressesAreRefusedHoweverWritten)
{
    struct Case {
        QString text;
        bool refused;
    };
    // The scheme is caught however it is cased, padded with spaces or control characters, or split
    // by tabs and line breaks; the same words later in a path or inside a host name are not
    // refused.
    const Case cases[] = {
        {"javascript:alert(1)", true},
        {"JavaScript:alert(1)", true},
        {"  javascript:alert(1)", true},
        {"\x01javascript:alert(1)", true},
        {"java\tscr\nipt:alert(1)", true},
        // Completed as an address this would be host "javascript", port 1.
        {"javascript:1", true},
        {"data:text/html,<script>alert(1)</script>", true},
        {"DATA:text/plain;base64,eA==", true},
        {"http://example.org/", false},
        {"https://example.org/javascript:x", false},
        {"file:///tmp/data:x", false},
        {"about:blank", false},
        {"", false},
        {"example.org", false},
        {"datasheet.example.org", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrowserAddressPolicy::refuses(c.text), c.refused) << qPrintable(c.text);

    // The QUrl overload applies the same rule to addresses that are already parsed.
    EXPECT_TRUE(BrowserAddressPolicy::refuses(QUrl("javascript:void(0)")));
    EXPECT_TRUE(BrowserAddressPolicy::refuses(QUrl("data:,x")));
    EXPECT_FALSE(BrowserAddressPolicy::refuses(QUrl("http://127.0.0.1/")));
}

TEST(BrowserPolicy, QuotedAddressesStayOneShortLine)
{
    // Line breaks become spaces, so the quoted address stays on one log line.
    EXPECT_EQ(BrowserAddressPolicy::quoted("javascript:a\nb\rc"), "\"javascript:a b c\"");
    // A long address is cut to under 120 characters and ends with an ellipsis inside the closing
    // quote.
    const QString quoted = BrowserAddressPolicy::quoted("data:," + QString(5000, 'x'));
    EXPECT_LT(quoted.size(), 120);
    EXPECT_TRUE(quoted.endsWith("...\""));
}

TEST(BrowserPolicy, AsRootTheEngineStartsOnlyWithTheSandboxTurnedOffByTheOperator)
{
    struct Case {
        bool root;
        QByteArray variable;
        bool starts;
    };
    // When not root, the engine starts whatever the variable holds; as root, of the values tried
    // only "1" lets it start.
    const Case cases[] = {
        {false, "", true},
        {false, "1", true},
        {true, "1", true},
        {true, "", false},
        {true, "0", false},
        {true, "yes", false},
    };
    for (const Case& c : cases) {
        const QString refusal = BrowserEngineGate(c.root, c.variable).refusal();
        EXPECT_EQ(refusal.isEmpty(), c.starts) << c.root << " " << c.variable.constData();
        // Every refusal names the setting that would let the engine start.
        if (!c.starts) {
            EXPECT_TRUE(refusal.contains("QTWEBENGINE_DISABLE_SANDBOX=1")) << qPrintable(refusal);
        }
    }
}
