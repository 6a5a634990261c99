// The desktop's proxy and download folder as this program reads them.
#include "QelInternetUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString Environment(const char* Name)
{
    QString value = qEnvironmentVariable(Name);
    // The lowercase name is tried first, then its uppercase spelling, so http_proxy wins over
    // HTTP_PROXY.
    if (value.isEmpty()) value = qEnvironmentVariable(QByteArray(Name).toUpper().constData());
    return value.trimmed();
}

// "http://user:pw@host:3128/" or "host:3128" as "host:3128" ("host" without a port).
QString HostAndPort(const QString& Value)
{
    const QUrl url =
        QUrl::fromUserInput(Value.contains(QLatin1String("://")) ? Value : QStringLiteral("http://") + Value);
    if (!url.isValid() || url.host().isEmpty()) return {};
    // port() is -1 when none is given, which yields the host alone; user and password are always
    // dropped.
    return url.port() >= 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

bool IsFolder(const QString& Path)
{
    return !Path.isEmpty() && QFileInfo(Path).isDir();
}

} // namespace

bool QueryBrowserConnectionSettings(TQelBrowserConnectionSettings& Settings)
{
    // Reset first, so a false return leaves Settings empty.
    Settings = {};
    QStringList entries;
    for (const char* protocol : {"http", "https", "ftp", "socks"}) {
        // The socks entry comes from all_proxy and the others from their own variable, so https
        // reads https_proxy.
        const QByteArray variable = QByteArray(protocol == QByteArrayView("socks") ? "all" : protocol) + "_proxy";
        const QString server = HostAndPort(Environment(variable.constData()));
        if (!server.isEmpty()) entries << QLatin1String(protocol) + QLatin1Char('=') + server;
    }
    if (entries.isEmpty()) return false;
    Settings.Proxy = true;
    // For example, two variables give "http=host:3128;https=host:3128".
    Settings.ProxyServer = entries.join(QLatin1Char(';'));
    return true;
}

void ParseBrowserProxy(const QString& Protocol, const TQelBrowserConnectionSettings& Settings, bool& UseProxy,
                       QString& Address, int& Port)
{
    QString protocol = Protocol.toLower();
    // Any other protocol is treated as http.
    if (protocol != QLatin1String("http") && protocol != QLatin1String("https") && protocol != QLatin1String("ftp") &&
        protocol != QLatin1String("socks"))
        protocol = QStringLiteral("http");

    UseProxy = Settings.Proxy;
    Address.clear();
    Port = 80;

    QString server = Settings.ProxyServer;
    const QString prefix = protocol + QLatin1Char('=');
    // Without a "protocol=" entry, the whole ProxyServer string is parsed as a single host and
    // port.
    const qsizetype at = server.indexOf(prefix);
    if (at >= 0) {
        server = server.mid(at + prefix.size());
        qsizetype end = server.indexOf(QLatin1Char(' '));
        if (end < 0) end = server.indexOf(QLatin1Char(';'));
        if (end >= 0) server.truncate(end);
    }
    // For http, "http=host:3128;https=other:8080" becomes "host:3128", so Address is "host" and
    // Port is 3128; a non-numeric port gives 0, and with no colon Address stays empty and Port
    // stays 80.
    const qsizetype colon = server.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const int port = server.mid(colon + 1).toInt(&ok);
        Port = ok ? port : 0;
        Address = server.left(colon);
    }
}

bool GetBrowserProxy(const QString& Protocol, bool& UseProxy, QString& Address, int& Port)
{
    // Outputs are reset first, so a false return means no proxy, an empty address and port 80.
    UseProxy = false;
    Address.clear();
    Port = 80;
    TQelBrowserConnectionSettings settings;
    if (!QueryBrowserConnectionSettings(settings)) return false;
    ParseBrowserProxy(Protocol, settings, UseProxy, Address, Port);
    return true;
}

QString GetBrowserDownloadFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QString OpenDialogStartFolder(const QString& FileBoxText, const QString& DownloadFolder, const QString& DocumentsFolder)
{
    // Text that is not a folder, such as a file path, yields the folder that contains it.
    if (!FileBoxText.isEmpty()) return IsFolder(FileBoxText) ? FileBoxText : QFileInfo(FileBoxText).path();
    if (IsFolder(DownloadFolder)) return DownloadFolder;
    if (!DocumentsFolder.isEmpty()) {
        // absolutePath() drops the last part of the path, so "/home/u/Documents" leads to
        // "/home/u/Downloads".
        const QString beside =
            QDir::cleanPath(QFileInfo(DocumentsFolder).absolutePath() + QStringLiteral("/Downloads"));
        if (IsFolder(beside)) return beside;
    }
    // This desktop has no all-users documents folder; the user's own comes last.
    return DocumentsFolder;
}
