#pragma once

#include "platform/ui/Control.h"

#include <QListWidget>
#include <QStringList>

// The list of the files of one folder that match a mask ("*.txt"), sorted by name, as the
// original's file list box shows them. Directory and Mask re-read the folder; Update() reads it
// again (a file written meanwhile appears). With MultiSelect several files may be selected
// (Ctrl and Shift clicks); Selected(i) tells whether the i-th file is.
class TFileListBox : public TQtControl<QListWidget>
{
    Q_OBJECT
public:
    explicit TFileListBox(QWidget *parent = nullptr);

    QString Directory() const { return directory_; }
    void SetDirectory(const QString &directory);
    QString Mask() const { return mask_; }
    void SetMask(const QString &mask);
    bool MultiSelect() const;
    void SetMultiSelect(bool value);

    void Update();
    int Count() const { return count(); }
    QString FileName(int index) const; // the name alone, without the folder
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    QStringList SelectedFiles() const; // names, in list order

    TColor DefaultColor() const override { return clWindow; }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    QPalette::ColorRole ForegroundRole() const override { return QPalette::Text; }

private:
    QString directory_;
    QString mask_ = QStringLiteral("*.*");
};
