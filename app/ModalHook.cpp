/*
 * Keeps one process-wide hook in a function-local static; ExecModal passes each dialog to it when
 * one is set, else runs exec().
 */
#include "ModalHook.h"

#include <QDialog>

namespace {
TModalHook& Hook()
{
    static TModalHook hook;
    return hook;
}
} // namespace

void SetModalHook(TModalHook Hook_) { Hook() = std::move(Hook_); }

int ExecModal(QDialog& Dialog)
{
    if (Hook()) {
        const int result = Hook()(Dialog);
        Dialog.setResult(result);
        return result;
    }
    return Dialog.exec();
}
