#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

class TBitBtn;
class TDataSet;
class TLabel;
class TRadioGroup;

// "Exportar para Arquivo": the export dialog of list and query screens. ExportaParaArquivo
// opens it with the dataset and the file name without extension; "Ok" closes it and exports
// as chosen: the spreadsheet or the ";" text file (name + ".txt", ExportaDataSetCSV). The
// spreadsheet goes through the Java exporter "exportarexcel.jar" when the program folder holds
// one (the text file name + ".txt", then ExecutaExportadorExcel on it), else it is written by
// ExportaDataSetExcel (name + ".xlsx"). "Sair" closes it without exporting.
class TFormExportaArq : public TForm
{
    Q_OBJECT
public:
    explicit TFormExportaArq(QWidget *parent = nullptr);

    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *dataSet) { dataSet_ = dataSet; }
    QString NomeArquivo() const { return nomeArquivo_; }
    void SetNomeArquivo(const QString &nome) { nomeArquivo_ = nome; }
    // Whether "Ok" wrote the file.
    bool Exportou() const { return exportou_; }

    // The Java exporter, when the program folder holds one.
    static QString ExportadorExcel();
    // Starts the Java exporter on a ";" text file (java -jar <exporter> <file>) without waiting
    // for it; what it writes is its own. A missing Java or a start that fails is shown as a
    // warning and gives false.
    static bool ExecutaExportadorExcel(const QString &fileName);

    void bbSelAbClick(QObject *Sender);
    void BitBtn1Click(QObject *Sender);

    TLabel *LabelTitulo;
    TRadioGroup *RadioGroup1;
    TBitBtn *bbSelAb;
    TBitBtn *BitBtn1;

private:
    TDataSet *dataSet_ = nullptr;
    QString nomeArquivo_;
    bool exportou_ = false;
};

// The export dialog while it is shown (null otherwise).
extern QPointer<TFormExportaArq> FormExportaArq;
