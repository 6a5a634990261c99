// The browser proxy rules and the Open dialog's starting folder.
#include "QelInternetUnit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

TEST(FormsInternetUnitTest, ProxyServerStringRules)
{
    struct Case {
        const char* protocol;
        const char* server;
        const char* address;
        int port;
    };
    const Case cases[] = {
        {"http", "http=web.example:8080;https=secure.example:8443", "web.example", 8080},
        {"HTTPS", "http=web.example:8080;https=secure.example:8443", "secure.example", 8443},
        {"gopher", "http=web.example:8080;https=secure.example:8443", "web.example", 8080},
        {"http", "plain.example:3128", "plain.example", 3128},
        {"http", "plain.example", "", 80},
        {"http", "http=a.example:81 https=b.example:82", "a.example", 81},
        {"http", "odd.example:port", "odd.example", 0},
        {"ftp", "http=web.example:8080", "http=web.example", 8080},
    };
    for (const Case& c : cases) {
        TQelBrowserConnectionSettings settings;
        settings.Proxy = true;
        settings.ProxyServer = QLatin1String(c.server);
        bool use = false;
        QString address;
        int port = -1;
        ParseBrowserProxy(QLatin1String(c.protocol), settings, use, address, port);
        EXPECT_TRUE(use) << c.server;
        EXPECT_EQ(address.toStdString(), c.address) << c.protocol << " " << c.server;
        EXPECT_EQ(port, c.port) << c.protocol << " " << c.server;
    }
}

TEST(FormsInternetUnitTest, EnvironmentProxyOrNone)
{
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    bool use = true;
    QString address = QStringLiteral("x");
    int port = 0;
    EXPECT_FALSE(GetBrowserProxy(QStringLiteral("http"), use, address, port));
    EXPECT_FALSE(use);
    EXPECT_TRUE(address.isEmpty());
    EXPECT_EQ(port, 80);

    qputenv("HTTPS_PROXY", "http://user:secret@secure.example:8443");
    qputenv("http_proxy", "web.example");
    EXPECT_TRUE(GetBrowserProxy(QStringLiteral("https"), use, address, port));
    EXPECT_TRUE(use);
    EXPECT_EQ(address, "secure.example");
    EXPECT_EQ(port, 8443);
    // A host without a port gives no address, as the per-protocol list rules say.
    EXPECT_TRUE(GetBrowserProxy(QStringLiteral("http"), use, address, port));
    EXPECT_EQ(address, "");
    EXPECT_EQ(port, 80);
    qunsetenv("HTTPS_PROXY");
    qunsetenv("http_proxy");
}

TEST(FormsInternetUnitTest, OpenDialogStartFolderChain)
{
    QTemporaryDir dir;
    const QString documents = dir.filePath("home/Documents");
    const QString downloads = dir.filePath("home/Downloads");
    const QString browser = dir.filePath("browser");
    QDir().mkpath(documents);
    const QString file = dir.filePath("home/Documents/a.iso");

    EXPECT_EQ(OpenDialogStartFolder(documents, browser, documents), documents);
    EXPECT_EQ(OpenDialogStartFolder(file, browser, documents), documents);
    EXPECT_EQ(OpenDialogStartFolder(QString(), browser, documents), documents);
    QDir().mkpath(downloads);
    EXPECT_EQ(OpenDialogStartFolder(QString(), browser, documents), QDir::cleanPath(downloads));
    QDir().mkpath(browser);
    EXPECT_EQ(OpenDialogStartFolder(QString(), browser, documents), browser);
}

} // namespace
