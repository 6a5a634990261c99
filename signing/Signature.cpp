// The words and the JSON of signature reports.
#include "Signature.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace signing {

// Ranks run from Bad 0, good and trusted 1, good 2, to everything else 3; the strict comparison
// keeps the first report of the lowest rank, so for example [UnknownKey, good untrusted, Bad]
// gives the Bad one and [Expired, Revoked] gives Expired.
const TSignatureReport* TVerification::Decisive() const
{
    const TSignatureReport* best = nullptr;
    const auto rank = [](const TSignatureReport& r) {
        if (r.Status == TSignatureStatus::Bad) return 0;
        if (r.Status == TSignatureStatus::Good) return r.Trusted ? 1 : 2;
        return 3;
    };
    for (const TSignatureReport& report : Signatures)
        if (!best || rank(report) < rank(*best)) best = &report;
    return best;
}

TSignatureStatus TVerification::Status() const
{
    const TSignatureReport* decisive = Decisive();
    // None when no report was recorded at all.
    return decisive ? decisive->Status : TSignatureStatus::None;
}

bool TVerification::Authentic() const
{
    const TSignatureReport* decisive = Decisive();
    // Because a Bad report always ranks first, a bad signature beside a trusted good one makes the
    // verification not authentic.
    return decisive && decisive->Status == TSignatureStatus::Good && decisive->Trusted;
}

QString StatusName(TSignatureStatus Status)
{
    switch (Status) {
    case TSignatureStatus::Good:
        return QStringLiteral("good");
    case TSignatureStatus::Bad:
        return QStringLiteral("bad");
    case TSignatureStatus::UnknownKey:
        return QStringLiteral("unknown-key");
    case TSignatureStatus::Expired:
        return QStringLiteral("expired");
    case TSignatureStatus::Revoked:
        return QStringLiteral("revoked");
    case TSignatureStatus::None:
        return QStringLiteral("none");
    case TSignatureStatus::Error:
        return QStringLiteral("error");
    }
    // Reached only by a value outside the enumerators, which gives an empty name.
    return {};
}

QString FormatName(TSignatureFormat Format)
{
    switch (Format) {
    case TSignatureFormat::OpenPgp:
        return QStringLiteral("openpgp");
    case TSignatureFormat::Signify:
        return QStringLiteral("signify");
    case TSignatureFormat::Minisign:
        return QStringLiteral("minisign");
    case TSignatureFormat::Unknown:
        break;
    }
    return {};
}

QString DateText(const QDateTime& Date)
{
    // Converting to UTC first makes the ISO text end in Z whatever time zone the date was made in.
    return Date.isValid() ? Date.toUTC().toString(Qt::ISODate) : QString();
}

namespace {

// ", by USER-ID, key FPR, made DATE", each part only when known.
QString Particulars(const TSignatureReport& Report, bool WithKey)
{
    // WithKey is false for expired and revoked keys, whose text already starts with the
    // fingerprint.
    QString text;
    if (!Report.Signer.isEmpty()) text += QStringLiteral(", by ") + Report.Signer;
    if (WithKey && !Report.Fingerprint.isEmpty()) text += QStringLiteral(", key ") + Report.Fingerprint;
    if (Report.Created.isValid()) text += QStringLiteral(", made ") + DateText(Report.Created);
    return text;
}

// minisign's trusted comment as the verdict line shows it: what it says beyond the timestamp,
// which the line already gives as the date.
QString CommentShown(const TSignatureReport& Report)
{
    QString comment = Report.Comment;
    // Only the part after the first tab is kept; for example "timestamp:1700000000\tfile:a.tar"
    // shows as "file:a.tar", and a comment that is only a timestamp, with no tab, shows nothing.
    if (comment.startsWith(QLatin1String("timestamp:"))) {
        const qsizetype tab = comment.indexOf(QLatin1Char('\t'));
        comment = tab < 0 ? QString() : comment.mid(tab + 1);
    }
    // Any remaining tabs become spaces so the comment reads as words within the one verdict line.
    comment.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return comment.isEmpty() ? QString() : QStringLiteral(", trusted comment \"%1\"").arg(comment);
}

} // namespace

QString ReportText(const TSignatureReport& Report)
{
    switch (Report.Status) {
    case TSignatureStatus::Good:
        return QStringLiteral("good") + Particulars(Report, true) + CommentShown(Report) +
               (Report.Trusted ? QStringLiteral(" (trusted)")
                               : QStringLiteral(" (not trusted: %1)").arg(Report.TrustNote));
    case TSignatureStatus::Bad:
        return QStringLiteral("BAD") + Particulars(Report, true) +
               QStringLiteral(" (the signed content was changed after it was signed)");
    case TSignatureStatus::UnknownKey:
        // The hint depends on where keys come from: the keyring for OpenPGP, the keys given or
        // kept in the trusted-keys folder for signify and minisign.
        return QStringLiteral("unknown key ") + Report.Fingerprint +
               (Report.Format == TSignatureFormat::OpenPgp ? QStringLiteral(" (not in your keyring)")
                                                           : QStringLiteral(" (no such key given or kept)"));
    case TSignatureStatus::Expired:
        return QStringLiteral("expired key ") + Report.Fingerprint + Particulars(Report, false);
    case TSignatureStatus::Revoked:
        return QStringLiteral("revoked key ") + Report.Fingerprint + Particulars(Report, false);
    case TSignatureStatus::None:
        return QStringLiteral("none found");
    case TSignatureStatus::Error:
        return QStringLiteral("error: ") + Report.Error;
    }
    return {};
}

QString VerificationText(const TVerification& Verification)
{
    if (const TSignatureReport* decisive = Verification.Decisive()) return ReportText(*decisive);
    // With nothing looked for there is no list to name, so the plain text is used.
    if (Verification.LookedFor.isEmpty()) return QStringLiteral("none found");
    return QStringLiteral("none found (looked for %1)").arg(Verification.LookedFor.join(QStringLiteral(", ")));
}

QJsonObject ReportJson(const TSignatureReport& Report)
{
    // trusted is true only for a good signature: the signify and minisign reports set Trusted when
    // the key is known, before the check can still find the signature bad.
    QJsonObject object{{QStringLiteral("status"), StatusName(Report.Status)},
                       {QStringLiteral("format"), FormatName(Report.Format)},
                       {QStringLiteral("signer"), Report.Signer},
                       {QStringLiteral("fingerprint"), Report.Fingerprint},
                       {QStringLiteral("trusted"), Report.Status == TSignatureStatus::Good && Report.Trusted},
                       {QStringLiteral("created"), DateText(Report.Created)},
                       {QStringLiteral("file"), Report.SignatureFile}};
    if (!Report.Comment.isEmpty()) object.insert(QStringLiteral("comment"), Report.Comment);
    if (!Report.Error.isEmpty()) object.insert(QStringLiteral("error"), Report.Error);
    return object;
}

QJsonObject VerificationJson(const TVerification& Verification)
{
    if (const TSignatureReport* decisive = Verification.Decisive()) return ReportJson(*decisive);
    // A default report has status None and an Unknown format, so this gives "none", an empty
    // format and empty fields, plus where signatures were looked for.
    QJsonObject none = ReportJson(TSignatureReport{});
    none.insert(QStringLiteral("lookedFor"), QJsonArray::fromStringList(Verification.LookedFor));
    return none;
}

QString NormalFingerprint(const QString& Text)
{
    // For example " 0x1234 5678:9abc DEF0 " loses its blanks, the 0x and the spaces and colons,
    // and becomes "123456789ABCDEF0" (16 digits).
    QString hex = Text.trimmed();
    if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) hex = hex.mid(2);
    hex.remove(QLatin1Char(' ')).remove(QLatin1Char(':'));
    static const QRegularExpression allHex(QStringLiteral("^[0-9A-Fa-f]+$"));
    const qsizetype n = hex.size();
    // Only spaces and colons are removed, so a tab or any other character left inside fails the
    // hex pattern and gives an empty string.
    if (!(n == 16 || n == 32 || n == 40 || n == 64) || !allHex.match(hex).hasMatch()) return {};
    return hex.toUpper();
}

} // namespace signing
