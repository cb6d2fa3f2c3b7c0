#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Strings.h"

#include <QPlainTextEdit>

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The multi-line editor. Enter starts a new line; Tab moves to the next control. Text joins the
// lines with CR LF, as the original did. OnChange runs whenever the text changes.
class TCustomMemo : public TQtControl<QPlainTextEdit>
{
    Q_OBJECT
public:
    explicit TCustomMemo(QWidget *parent = nullptr);
    ~TCustomMemo() override;

    TStrings &Lines();
    QString Text() const;
    virtual void SetText(const QString &text);
    void Clear() { SetText(QString()); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    bool WordWrap() const;
    void SetWordWrap(bool wordWrap);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    int SelStart() const;
    void SetSelStart(int start); // past the end: the caret goes to the end
    bool Modified() const { return document()->isModified(); }
    void SetModified(bool modified) { document()->setModified(modified); }

    TColor DefaultColor() const override { return clWindow; }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    QPalette::ColorRole ForegroundRole() const override { return QPalette::Text; }

private:
    class MemoLines;
    friend class MemoLines;
    std::unique_ptr<TStrings> lines_;
    TScrollStyle scrollBars_ = ssNone;
    bool settingText_ = false;
};

class TMemo : public TCustomMemo
{
    Q_OBJECT
public:
    explicit TMemo(QWidget *parent = nullptr);
};
