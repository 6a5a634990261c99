// Signature and key files of any content: signify's, minisign's and the sniffing that tells the
// formats apart, then each checked against a small message with a key whose number the input may
// name, so the checks run past the parsers too. OpenPGP goes to gpg and is not fuzzed here.
#include "FuzzCommon.h"
#include "SignatureCheck.h"

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    QString error;
    (void)signing::SniffSignature(bytes);
    const auto key = signing::ParsePublicKey(bytes, error);
    if (key && (key->KeyNumber.size() != 8 || key->Key.size() != 32)) __builtin_trap();
    signing::TSigningSetup setup;
    setup.Gnupg.Program = QStringLiteral("/nonexistent/gpg");
    if (const auto signify = signing::ParseSignify(bytes, error)) {
        if (signify->Signature.size() != 64 || signify->MessageStart > bytes.size()) __builtin_trap();
        setup.Keys.push_back({signify->KeyNumber, QByteArray(32, '\x01'), {}, {}});
    }
    if (const auto minisign = signing::ParseMinisign(bytes, error)) {
        if (minisign->GlobalSignature.size() != 64) __builtin_trap();
        setup.Keys.push_back({minisign->KeyNumber, QByteArray(32, '\x02'), {}, {}});
    }
    for (const auto& report : signing::VerifySignature(QStringLiteral("input.sig"), bytes,
                                                       signing::TSignedData{QByteArrayView("message")}, setup))
        if (report.Status == signing::TSignatureStatus::Good) __builtin_trap(); // no key here made a signature
    return 0;
}
