#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"

#include <QIcon>
#include <QPushButton>

// The push button. A click (mouse, Space or Enter on it) sets the form's ModalResult to the
// button's ModalResult, then raises OnClick. Default: Enter anywhere in the form clicks it
// (when the focused control does not use Enter); Cancel: Esc clicks it.
class TButton : public TQtControl<QPushButton>
{
    Q_OBJECT
public:
    explicit TButton(QWidget *parent = nullptr);
    TButton(const QString &caption, QWidget *parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    bool Default() const { return default_; }
    void SetDefault(bool value) { default_ = value; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }

    void Click() override;

protected:
    bool ClicksOnMouseRelease() const override { return false; }
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TModalResult modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
};

enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

// A button with a glyph. Kind sets the usual caption, modal result, Default and Cancel.
class TBitBtn : public TButton
{
    Q_OBJECT
public:
    explicit TBitBtn(QWidget *parent = nullptr);
    TBitBtn(const QString &caption, QWidget *parent);

    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);
    QIcon Glyph() const { return icon(); }
    void SetGlyph(const QIcon &glyph) { setIcon(glyph); }

    // bkClose closes the form instead.
    void Click() override;

private:
    TBitBtnKind kind_ = bkCustom;
};
