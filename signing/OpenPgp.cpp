// GPGME in a context of its own per check: offline, local keys only, nothing written to the keyring.
#include "OpenPgp.h"

#include <gpgme.h>

#include <mutex>

namespace signing {

namespace {

QString ErrorText(gpgme_error_t Error)
{
    return QString::fromUtf8(gpgme_strerror(Error));
}

// Every GPGME or gpg failure becomes this single report, with OpenPgp format and Error status, so
// callers always get at least one report.
TSignatureReport Failure(const QString& Text)
{
    TSignatureReport report;
    report.Status = TSignatureStatus::Error;
    report.Format = TSignatureFormat::OpenPgp;
    report.Error = Text;
    return report;
}

// Owns a GPGME context and the data objects of one check.
class TContext {
public:
    // Data objects are released before the context they served; fContext stays null when Open
    // returned before gpgme_new, and then only the data are released.
    ~TContext()
    {
        for (gpgme_data_t data : fData)
            gpgme_data_release(data);
        if (fContext) gpgme_release(fContext);
    }

    // Empty on success, else why GnuPG cannot be used.
    QString Open(const TGnupgSetup& Setup)
    {
        // GPGME has to be initialised by gpgme_check_version before other calls; call_once runs it
        // once even when checks start on several threads.
        static std::once_flag started;
        std::call_once(started, [] { gpgme_check_version(nullptr); });
        // The installed engine is checked only when no program is named; a named program is tested
        // by gpgme_ctx_set_engine_info below instead.
        if (Setup.Program.isEmpty()) {
            if (const gpgme_error_t error = gpgme_engine_check_version(GPGME_PROTOCOL_OpenPGP))
                return QStringLiteral("gpg is not available (%1)").arg(ErrorText(error));
        }
        if (const gpgme_error_t error = gpgme_new(&fContext))
            return QStringLiteral("GPGME failed (%1)").arg(ErrorText(error));
        gpgme_set_protocol(fContext, GPGME_PROTOCOL_OpenPGP);
        // An empty Program or Home is passed as null, so GPGME keeps its default for that part
        // alone; for example, Home set and Program empty keeps GPGME's gpg but points it at that
        // keyring folder.
        if (!Setup.Program.isEmpty() || !Setup.Home.isEmpty()) {
            const QByteArray program = Setup.Program.toLocal8Bit(), home = Setup.Home.toLocal8Bit();
            if (const gpgme_error_t error = gpgme_ctx_set_engine_info(fContext, GPGME_PROTOCOL_OpenPGP,
                                                                      program.isEmpty() ? nullptr : program.constData(),
                                                                      home.isEmpty() ? nullptr : home.constData()))
                return QStringLiteral("gpg is not available (%1)").arg(ErrorText(error));
        }
        // Never the network: no key server, no key fetched because a signature names it.
        gpgme_set_offline(fContext, 1);
        gpgme_set_ctx_flag(fContext, "auto-key-retrieve", "0");
        // Nor a key taken from the signature into the keyring.
        gpgme_set_ctx_flag(fContext, "auto-key-import", "0");
        // Key listings read only the local keyring, so the gpgme_get_key lookup in Report cannot
        // reach a key server either.
        gpgme_set_keylist_mode(fContext, GPGME_KEYLIST_MODE_LOCAL);
        return {};
    }

    // With copy 0, GPGME reads Bytes in place, so the viewed bytes must outlive this context;
    // every data object is kept in fData and released by the destructor.
    gpgme_data_t Memory(QByteArrayView Bytes)
    {
        gpgme_data_t data = nullptr;
        // Null on failure; both verify functions test each handle before starting the operation.
        if (gpgme_data_new_from_mem(&data, Bytes.data(), std::size_t(Bytes.size()), 0)) return nullptr;
        fData.push_back(data);
        return data;
    }
    // GPGME reads the descriptor from its current position and does not own it: the caller keeps
    // and closes it.
    gpgme_data_t File(int Fd)
    {
        gpgme_data_t data = nullptr;
        if (gpgme_data_new_from_fd(&data, Fd)) return nullptr;
        fData.push_back(data);
        return data;
    }
    gpgme_data_t Empty()
    {
        gpgme_data_t data = nullptr;
        if (gpgme_data_new(&data)) return nullptr;
        fData.push_back(data);
        return data;
    }

    // A non-zero Result means the verify operation itself failed, which gives one Error report;
    // otherwise there is one report per signature, in GPGME's order, and a result with no
    // signatures also becomes one Error report.
    std::vector<TSignatureReport> Reports(gpgme_error_t Result, const QStringList& Pinned)
    {
        if (Result) return {Failure(QStringLiteral("gpg could not check the signature (%1)").arg(ErrorText(Result)))};
        const gpgme_verify_result_t result = gpgme_op_verify_result(fContext);
        std::vector<TSignatureReport> reports;
        for (gpgme_signature_t sig = result ? result->signatures : nullptr; sig; sig = sig->next)
            reports.push_back(Report(sig, Pinned));
        if (reports.empty()) return {Failure(QStringLiteral("no OpenPGP signature found"))};
        return reports;
    }

    gpgme_ctx_t Get() const { return fContext; }

private:
    TSignatureReport Report(gpgme_signature_t Sig, const QStringList& Pinned)
    {
        TSignatureReport report;
        report.Format = TSignatureFormat::OpenPgp;
        // The fingerprint starts as the one the signature names, in upper case, and stays so when
        // the key is not in the local keyring.
        const QString signing = QString::fromLatin1(Sig->fpr ? Sig->fpr : "").toUpper();
        report.Fingerprint = signing;
        if (Sig->timestamp) report.Created = QDateTime::fromSecsSinceEpoch(qint64(Sig->timestamp), Qt::UTC);
        // Both the signing fingerprint (possibly a subkey's) and the primary key's are collected,
        // so a pin on either one makes a good signature trusted.
        QStringList keyFingerprints{signing};
        gpgme_key_t key = nullptr;
        // Lookup of the public key (secret flag 0) in the local keyring only; when it fails,
        // Signer stays empty and only the signature's fingerprint is used for pinning.
        if (Sig->fpr && gpgme_get_key(fContext, Sig->fpr, &key, 0) == 0 && key) {
            // The primary key's fingerprint is the one projects publish, even when a subkey signed.
            if (key->fpr) report.Fingerprint = QString::fromLatin1(key->fpr).toUpper();
            keyFingerprints << report.Fingerprint;
            // The first user ID still in force; of a revoked key, its first.
            for (gpgme_user_id_t uid = key->uids; uid; uid = uid->next)
                if (uid->uid && !uid->revoked && !uid->invalid) {
                    report.Signer = QString::fromUtf8(uid->uid);
                    break;
                }
            if (report.Signer.isEmpty() && key->uids && key->uids->uid)
                report.Signer = QString::fromUtf8(key->uids->uid);
            gpgme_key_unref(key);
        }
        // gpgme_err_code drops the error source so the codes compare; any code not listed here
        // becomes Error with gpg's own text.
        switch (gpgme_err_code(Sig->status)) {
        case GPG_ERR_NO_ERROR:
            report.Status = TSignatureStatus::Good;
            break;
        case GPG_ERR_BAD_SIGNATURE:
            report.Status = TSignatureStatus::Bad;
            break;
        case GPG_ERR_NO_PUBKEY:
            report.Status = TSignatureStatus::UnknownKey;
            break;
        case GPG_ERR_KEY_EXPIRED:
        case GPG_ERR_SIG_EXPIRED:
            report.Status = TSignatureStatus::Expired;
            break;
        case GPG_ERR_CERT_REVOKED:
            report.Status = TSignatureStatus::Revoked;
            break;
        default:
            report.Status = TSignatureStatus::Error;
            report.Error = ErrorText(Sig->status);
            break;
        }
        // A revoked key is revoked whatever else gpg says of the signature.
        if ((Sig->summary & GPGME_SIGSUM_KEY_REVOKED) && report.Status != TSignatureStatus::Bad)
            report.Status = TSignatureStatus::Revoked;
        // Trust is weighed only for good signatures; every other status keeps Trusted false and no
        // note.
        if (report.Status == TSignatureStatus::Good) {
            const bool certified = Sig->validity == GPGME_VALIDITY_FULL || Sig->validity == GPGME_VALIDITY_ULTIMATE;
            // The match is exact and case-sensitive, and the fingerprints here are upper case, so
            // pins must be in NormalFingerprint's form; an empty fingerprint never matches.
            const bool pinned = std::any_of(keyFingerprints.begin(), keyFingerprints.end(),
                                            [&](const QString& f) { return !f.isEmpty() && Pinned.contains(f); });
            report.Trusted = certified || pinned;
            if (!report.Trusted) report.TrustNote = QStringLiteral("the key is not certified in your keyring");
        }
        return report;
    }

    gpgme_ctx_t fContext = nullptr;
    std::vector<gpgme_data_t> fData;
};

} // namespace

std::vector<TSignatureReport> VerifyOpenPgpDetached(const TGnupgSetup& Setup, QByteArrayView Signature,
                                                    const TSignedData& Data, const QStringList& Pinned)
{
    // The context lives for this call only, so every data object and the GPGME context are
    // released once the reports are built.
    TContext context;
    if (const QString error = context.Open(Setup); !error.isEmpty()) return {Failure(error)};
    gpgme_data_t signature = context.Memory(Signature);
    // A descriptor is streamed by gpg; otherwise the bytes in memory are used.
    gpgme_data_t data = Data.Fd >= 0 ? context.File(Data.Fd) : context.Memory(Data.Bytes);
    if (!signature || !data) return {Failure(QStringLiteral("GPGME could not take the data"))};
    // A null plaintext output with signed text given selects GPGME's detached verification.
    return context.Reports(gpgme_op_verify(context.Get(), signature, data, nullptr), Pinned);
}

std::vector<TSignatureReport> VerifyOpenPgpClearSigned(const TGnupgSetup& Setup, QByteArrayView Block,
                                                       const QStringList& Pinned, QByteArray& Plain)
{
    // Plain is cleared first so it is empty on every early return.
    Plain.clear();
    TContext context;
    if (const QString error = context.Open(Setup); !error.isEmpty()) return {Failure(error)};
    gpgme_data_t signature = context.Memory(Block);
    gpgme_data_t plain = context.Empty();
    if (!signature || !plain) return {Failure(QStringLiteral("GPGME could not take the data"))};
    std::vector<TSignatureReport> reports =
        context.Reports(gpgme_op_verify(context.Get(), signature, nullptr, plain), Pinned);
    // GPGME leaves the position at the end of what it wrote, so the data are rewound before
    // reading them back.
    gpgme_data_seek(plain, 0, SEEK_SET);
    char buffer[16384];
    // Reading stops at 0 (end) or a negative result; after a failed verify plain holds nothing, so
    // Plain stays empty.
    for (ssize_t got; (got = gpgme_data_read(plain, buffer, sizeof buffer)) > 0;)
        Plain.append(buffer, got);
    return reports;
}

} // namespace signing
