// TQelAppUpdate: checks the maker's update descriptor for a newer version of this program
// and, when there is one, shows the "New Version Available" box with its readme, from which
// the setup file can be downloaded, verified and started.
#pragma once

#include "QelAppUpdateLogic.h"
#include "QelAppUpdateNotify.h"
#include "QelAppUpdateServices.h"

#include <QObject>
#include <QPointer>
#include <QString>

class TQelAppUpdate : public QObject {
    Q_OBJECT

public:
    // Also sets the unit's ApplicationName from the running executable. Services must outlive
    // the checker.
    explicit TQelAppUpdate(const TQelAppUpdateServices& Services, QObject* AOwner = nullptr);
    ~TQelAppUpdate() override;

    TQelAppUpdateFileSizeUnit FileSizeUnit() const { return FFileSizeUnit; }
    void SetFileSizeUnit(TQelAppUpdateFileSizeUnit Value) { FFileSizeUnit = Value; }
    const TQelAppUpdateFont& Font() const { return FFont; }
    void SetFont(const TQelAppUpdateFont& Value);
    const TQelAppUpdateFont& FontReadme() const { return FFontReadme; }
    void SetFontReadme(const TQelAppUpdateFont& Value);
    QelAppUpdate::THashType HashType() const { return FHashType; }
    void SetHashType(QelAppUpdate::THashType Value) { FHashType = Value; }
    QString ProxyAddress() const { return FProxyAddress; }
    void SetProxyAddress(const QString& Value) { FProxyAddress = Value; }
    QString ProxyPort() const { return FProxyPort; }
    void SetProxyPort(const QString& Value) { FProxyPort = Value; }
    QString UpdateFileURL() const { return FUpdateFileURL; }
    void SetUpdateFileURL(const QString& Value) { FUpdateFileURL = Value; }
    QString UpdatePageURL() const { return FUpdatePageURL; }
    void SetUpdatePageURL(const QString& Value) { FUpdatePageURL = Value; }
    // The maker's Ed25519 public key (base64 of its 32 bytes). When set, a descriptor is used
    // only if "<UpdateFileURL>.sig" holds its valid signature; empty (the default) asks for none.
    QString PublicKey() const { return FPublicKey; }
    void SetPublicKey(const QString& Value) { FPublicKey = Value; }
    // The installed version; the host sets it immediately before each check.
    QString Version() const { return FVersion; }
    void SetVersion(const QString& Value) { FVersion = Value; }

    // Time limits of the check's requests and of a download.
    const QelAppUpdate::TUpdateLimits& Limits() const { return FLimits; }
    void SetLimits(const QelAppUpdate::TUpdateLimits& Value) { FLimits = Value; }

    // Message boxes, the shell and the launcher.
    const TQelAppUpdateServices& Services() const { return FServices; }
    // The "New Version Available" box of the running check; none while no check runs.
    TQelAppUpdateNotifyBox* NotifyBox() const { return FNotifyBox; }

    // Gives the component the values that the main window's carries: kilobytes, SHA-256, and
    // the update addresses and public key of the build.
    void ConfigureForMainWindow();

    // Runs one check. True when a newer version was found and its box shown. With
    // NoMessageDlg the "nothing new" messages are left out. A second call while a check
    // runs returns false at once. Errors other than failed requests (a temporary file that
    // cannot be created) raise QelAppUpdate::EQelAppUpdate for the host's error report.
    bool Execute(bool NoMessageDlg);

    // The update addresses compiled into the build.
    static QString DefaultUpdateFileURL();
    static QString DefaultUpdatePageURL();
    static QString DefaultPublicKey();

private:
    TQelAppUpdateFileSizeUnit FFileSizeUnit = TQelAppUpdateFileSizeUnit::Auto;
    TQelAppUpdateFont FFont;
    TQelAppUpdateFont FFontReadme;
    QelAppUpdate::THashType FHashType = QelAppUpdate::htNone;
    QString FProxyAddress;
    QString FProxyPort = QStringLiteral("80");
    QString FUpdateFileURL;
    QString FUpdatePageURL;
    QString FVersion;
    QString FPublicKey;
    QelAppUpdate::TUpdateLimits FLimits;
    TQelAppUpdateServices FServices;
    QPointer<TQelAppUpdateNotifyBox> FNotifyBox;
};
