// Every modal dialog of the program runs through ExecModal, so that tests can answer a dialog
// (fill it, press a button) without a nested event loop that would wait for a user.
#pragma once

#include <functional>

class QDialog;

// Answers a dialog instead of showing it; returns what exec() would have returned.
using TModalHook = std::function<int(QDialog& Dialog)>;

// Installs Hook for every following modal dialog; an empty hook restores the real exec().
void SetModalHook(TModalHook Hook);

// Shows Dialog modally (or hands it to the hook) and returns its result.
int ExecModal(QDialog& Dialog);
