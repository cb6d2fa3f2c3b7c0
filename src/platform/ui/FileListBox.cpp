#include "platform/ui/FileListBox.h"

#include <QDir>

TFileListBox::TFileListBox(QWidget *parent) : TQtControl<QListWidget>(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TFileListBox::SetDirectory(const QString &directory)
{
    directory_ = directory;
    Update();
}

void TFileListBox::SetMask(const QString &mask)
{
    mask_ = mask;
    Update();
}

bool TFileListBox::MultiSelect() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TFileListBox::SetMultiSelect(bool value)
{
    setSelectionMode(value ? QAbstractItemView::ExtendedSelection
                           : QAbstractItemView::SingleSelection);
}

void TFileListBox::Update()
{
    clear();
    if (directory_.isEmpty())
        return;
    const QStringList mascaras = mask_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QDir pasta(directory_);
    // The names as the folder holds them, masks matched without regard to case.
    pasta.setFilter(QDir::Files);
    pasta.setNameFilters(mascaras);
    pasta.setSorting(QDir::Name | QDir::IgnoreCase);
    addItems(pasta.entryList());
}

QString TFileListBox::FileName(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->text() : QString();
}

bool TFileListBox::Selected(int index) const
{
    const QListWidgetItem *it = item(index);
    return it && it->isSelected();
}

void TFileListBox::SetSelected(int index, bool value)
{
    QListWidgetItem *it = item(index);
    if (!it)
        return;
    if (value && !MultiSelect())
        clearSelection(); // one file at a time, as a click chooses it
    it->setSelected(value);
}

QStringList TFileListBox::SelectedFiles() const
{
    QStringList nomes;
    for (int i = 0; i < count(); ++i)
        if (Selected(i))
            nomes.append(FileName(i));
    return nomes;
}
