#pragma once

#include "platform/ui/FieldDataLink.h"
#include "platform/ui/Label.h"

class TDataSource;
class TField;

// A label that shows a field's display text of the current row (ampersands shown as they
// are), aligned as the field says.
class TDBText : public TLabel
{
    Q_OBJECT
public:
    explicit TDBText(QWidget *parent = nullptr);
    ~TDBText() override;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source);
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString &name) { link_.SetFieldName(name); }
    TField *Field() const { return link_.Field(); }
    QString Caption() const { return text(); }

private:
    void DataChange();
    TFieldDataLink link_;
};
