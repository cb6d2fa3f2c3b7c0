#pragma once

#include "platform/ui/Control.h"

#include <QList>
#include <QToolButton>
#include <QWidget>

class QHBoxLayout;
class TImageList;
class TPopupMenu;
class TToolBar;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

// A toolbar button: caption and image (from the toolbar's image list), never takes the focus
// (clicking it leaves the focused control where it is, so no exit runs).
class TToolButton : public TQtControl<QToolButton>
{
    Q_OBJECT
public:
    // On a toolbar, the button is appended to it.
    explicit TToolButton(QWidget *parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle style);
    bool Down() const { return isChecked(); }
    void SetDown(bool down);
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool grouped) { grouped_ = grouped; }
    TPopupMenu *DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(TPopupMenu *menu);
    TToolBar *ToolBar() const;

    void UpdateLook();

protected:
    bool ClicksOnMouseRelease() const override { return false; }
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void nextCheckState() override;

private:
    QString caption_;
    int imageIndex_ = -1;
    TToolButtonStyle style_ = tbsButton;
    bool grouped_ = false;
    TPopupMenu *dropdownMenu_ = nullptr;
};

// A row of tool buttons of one size (ButtonWidth × ButtonHeight), with captions under the
// images when ShowCaptions is on.
class TToolBar : public TQtControl<QWidget>
{
    Q_OBJECT
public:
    explicit TToolBar(QWidget *parent = nullptr);
    ~TToolBar() override;

    TImageList *Images() const { return images_; }
    void SetImages(TImageList *images);
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool show);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int width);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int height);
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    int ButtonCount() const { return int(buttons_.size()); }
    TToolButton *Buttons(int index) const { return buttons_.value(index); }

    // Appends a button (a separator with tbsSeparator) named `name`.
    TToolButton *AddButton(const QString &name, const QString &caption = QString(),
                           int imageIndex = -1);
    TToolButton *AddSeparator();

private:
    friend class TToolButton;
    void Append(TToolButton *button);
    void UpdateButtons();

    QList<TToolButton *> buttons_;
    QHBoxLayout *layout_;
    TImageList *images_ = nullptr;
    bool showCaptions_ = false;
    bool flat_ = true;
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
};
