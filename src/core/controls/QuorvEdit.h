#pragma once

#include "platform/ui/Edit.h"

// The upper-case edit of the program's own screens: 21 pixels high, coloured while it has the
// focus (strong blue, white bold text) and white with black regular text otherwise; with
// SomenteNumeros it takes only Backspace, Enter, "," and the digits. The screen's own enter,
// exit and key handlers still run (the key handler before the number filter).
class TQuorvEdit : public TEdit
{
    Q_OBJECT
public:
    explicit TQuorvEdit(QWidget *parent = nullptr);

    bool SomenteNumeros() const { return somenteNumeros_; }
    void SetSomenteNumeros(bool somenteNumeros) { somenteNumeros_ = somenteNumeros; }

    void DoEnter() override;
    void DoExit() override;
    void KeyPress(QChar &key) override;

private:
    bool somenteNumeros_ = false;
};
