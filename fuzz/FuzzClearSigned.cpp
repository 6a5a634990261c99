// Lists of any content as a signed list is read: the clear-signed split (block, signed text, the
// lines outside), the embedded-form scan of a file, and the lines handed to the list reader.
#include "FuzzCommon.h"
#include "SignatureCheck.h"

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    QString error;
    if (const auto split = signing::SplitClearSigned(bytes, error)) {
        // The signed text and the block come from the input: never longer than it.
        if (split->Block.size() > bytes.size() || split->Text.size() > bytes.size()) __builtin_trap();
        for (const signing::TLineSpan& span : split->Outside)
            if (span.First < 1 || span.Last < span.First) __builtin_trap();
    }
    (void)signing::HasClearSignedHeader(bytes);
    (void)signing::SplitLines(bytes);
    // A file named as a list, with gpg out of reach: the scan and the split run, the check fails.
    const QString path = fuzz::WriteInput(Data, Size, QStringLiteral("SHA256SUMS"));
    signing::TSigningSetup setup;
    setup.Gnupg.Program = QStringLiteral("/nonexistent/gpg");
    const signing::TSignedList list = signing::VerifyList(path, {}, setup);
    if (list.Verification.Status() == signing::TSignatureStatus::Good) __builtin_trap();
    return 0;
}
