#pragma once

#include "core/data/FiltrosConsulta.h"
#include "reports/FormRelPlano.h"

#include <QPointer>
#include <QString>

class TEdit;
class TQuery;
class TSpeedButton;

// "Exportar a Carteira": the clients of one sales area (or of all) to "Carteira.txt" or a
// workbook on the Desktop ("Exportar"), or printed as a list ("&Imprimir", project
// "Carteira.RAV"). A plain form on the stored-project screens' base.
class TFrmExportCart : public TFormRelPlano
{
    Q_OBJECT
public:
    explicit TFrmExportCart(QWidget *parent = nullptr);
    ~TFrmExportCart() override;

    TEdit *EditAV, *EditAVDes;
    TSpeedButton *bbAV;
    // The printed list (the form's client query under its own name).
    TQuery *QAVCli;

    // The export statement: every client of the area (every client when the code is empty)
    // with his registration municipality (none: an empty city), his newest sale invoice that
    // is not cancelled and his last performed visit, by name. The area is bound.
    static void MontaSQLExportacao(const QString &area, TSQLParametrizado &sql);
    // The printed list's statement, likewise.
    static void MontaSQLLista(const QString &area, TSQLParametrizado &sql);

    void FormCreate(QObject *sender);
    void FormDestroy(QObject *sender);
    void tbExportarClick(QObject *sender);
    void ToolButton1Click(QObject *sender);
};

extern QPointer<TFrmExportCart> FrmExportCart;

// The stored project "Carteira.RAV": the company header with "Data", the title, the clients of
// "RvQAVCli" and "QtdeClientes" at the end.
extern const QString ProjetoCarteira;
void RegistrarProjetoCarteira();
