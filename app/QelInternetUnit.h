// The browser's connection settings as this desktop keeps them: the proxy from the
// http_proxy/https_proxy/ftp_proxy/all_proxy environment (upper or lower case) and the download
// folder from the XDG user folders.
#pragma once

#include <QString>

struct TQelBrowserConnectionSettings {
    bool Proxy = false;
    // "http=host:port;https=host:port;..." as the per-protocol proxy list is written.
    QString ProxyServer;
};

// False when no proxy setting exists at all.
bool QueryBrowserConnectionSettings(TQelBrowserConnectionSettings& Settings);

// The proxy of one protocol ("http", "https", "ftp", "socks"; anything else counts as "http").
// False with address empty, port 80 and UseProxy false when the settings cannot be queried.
bool GetBrowserProxy(const QString& Protocol, bool& UseProxy, QString& Address, int& Port);

// The same rules over given settings, for callers that already hold them.
void ParseBrowserProxy(const QString& Protocol, const TQelBrowserConnectionSettings& Settings, bool& UseProxy,
                       QString& Address, int& Port);

// The folder downloads go to; empty when the desktop names none.
QString GetBrowserDownloadFolder();

// Where the Open dialog starts: the file box's own folder when it holds text, else the first
// existing one of the download folder, "Downloads" beside the documents folder, and the
// documents folder itself.
QString OpenDialogStartFolder(const QString& FileBoxText, const QString& DownloadFolder,
                              const QString& DocumentsFolder);
