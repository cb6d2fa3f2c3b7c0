#pragma once

#include "platform/ui/Control.h"

#include <QLineEdit>

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The one-line editor. OnChange runs whenever the text changes (typed or set by code). A NUL
// character typed, pasted or set is dropped (a validator of the edit's own).
class TCustomEdit : public TQtControl<QLineEdit>
{
    Q_OBJECT
public:
    explicit TCustomEdit(QWidget *parent = nullptr);

    virtual QString Text() const;
    virtual void SetText(const QString &text);
    void Clear() { SetText(QString()); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    int MaxLength() const; // 0: no limit
    void SetMaxLength(int length);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase);
    QChar PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(QChar ch);
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);
    bool Modified() const { return isModified(); }
    void SetModified(bool modified) { setModified(modified); }
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QString SelText() const { return selectedText(); }
    void SelectAll() { selectAll(); }
    // Entering the control by keyboard or code selects its whole text (not by mouse).
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool autoSelect) { autoSelect_ = autoSelect; }

    void KeyPress(QChar &key) override;
    void DoEnter() override;
    TColor DefaultColor() const override { return clWindow; }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    QPalette::ColorRole ForegroundRole() const override { return QPalette::Text; }
    // Sets the widget's text as code does: OnChange runs once, outside Qt's signal.
    void SetWidgetText(const QString &text);

private:
    TEditCharCase charCase_ = ecNormal;
    bool autoSelect_ = true;
    QChar passwordChar_;
    bool settingText_ = false;
};

class TEdit : public TCustomEdit
{
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);
};
