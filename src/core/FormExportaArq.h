#pragma once

#include "platform/ui/Form.h"

class TBitBtn;
class TDataSet;
class TLabel;
class TRadioGroup;

// "Exportar para Arquivo": the export dialog of list and query screens. ExportaParaArquivo
// opens it with the dataset and the file name without extension; "Ok" closes it and exports
// as chosen: the spreadsheet (name + ".xlsx", ExportaDataSetExcel) or the ";" text file
// (name + ".txt", ExportaDataSetCSV). "Sair" closes it without exporting.
class TFormExportaArq : public TForm
{
    Q_OBJECT
public:
    explicit TFormExportaArq(QWidget *parent = nullptr);

    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *dataSet) { dataSet_ = dataSet; }
    QString NomeArquivo() const { return nomeArquivo_; }
    void SetNomeArquivo(const QString &nome) { nomeArquivo_ = nome; }

    void bbSelAbClick(QObject *Sender);
    void BitBtn1Click(QObject *Sender);

    TLabel *LabelTitulo;
    TRadioGroup *RadioGroup1;
    TBitBtn *bbSelAb;
    TBitBtn *BitBtn1;

private:
    TDataSet *dataSet_ = nullptr;
    QString nomeArquivo_;
};
