#pragma once

#include "core/listings/FormListagem.h"

#include <QList>
#include <QString>
#include <QStringList>

class QGridLayout;
class TBitBtn;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TFiltroSelecao;
class TQuery;
class TSpeedButton;

// The title searches of the receivable and payable title screens ("&Buscar"), on the program's
// type-ahead listing: typing narrows the list on the current column, a title click searches and
// sorts by that column. The filter boxes above the list are bound parameters; the typed pattern
// is the statement's :0. Choosing a row reopens the title screen's query (`QueryCPR`: code,
// company) with the row's title and closes with OK.
class TFormBuscaTitulo : public TFormListagemImediata
{
    Q_OBJECT
public:
    // One grid column: field, title, width.
    struct TColunaBusca
    {
        const char *campo;
        const char *titulo;
        int largura;
    };

    TFormBuscaTitulo(QWidget *parent, const QString &nome, const QString &caption,
                     const QStringList &tiposData, const char *nomeEditValor,
                     const QList<TColunaBusca> &colunas);
    ~TFormBuscaTitulo() override;

    // The title screen's query (parameters: code, company), reopened on the chosen row.
    TQuery *QueryCPR = nullptr;

    TComboBox *cbTDT;
    TDateTimePicker *DTPVenc1, *DTPVenc2;
    TCheckBox *CheckQData; // "Qualquer Data"
    TEdit *EditNota, *EditNumDoc, *EditNN, *EditValor;
    TEdit *EditDev, *EditDevDes, *EditDevFan;
    TSpeedButton *bbDev;
    TEdit *EditEmp, *EditEmpDes, *EditEmpFan;
    TSpeedButton *bbEmp;
    TEdit *EditUsu, *EditUsuDes;
    TSpeedButton *bbUsu;
    TEdit *EditCob, *EditCobDes;
    TSpeedButton *bbCob;
    TBitBtn *bbSelecionar;

    void Selecionar();
    void DBGridBDblClick(QObject *sender) override;
    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    virtual void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    // The list's statement for the title kinds ("'CRC','CRO','CRV'"), with `colunas` added to
    // the common ones and `juncoes` to the joins, the search condition on :0, the bound
    // filters, newest first, at most 200 rows.
    static QString SQLBusca(const QString &tipos, const QString &colunas, const QString &juncoes,
                            const QString &filtros);

protected:
    void Cancela() override;
    // The statement of this search for the filters' conditions.
    virtual QString SQLSelecao(const QString &filtros) const = 0;
    // The column of the date kind chosen in cbTDT.
    virtual QString ColunaData() const = 0;
    // The filters of this search after the common ones.
    virtual void FiltrosProprios(TFiltroSelecao &) const {}
    // Code edits of this search, wired as the common ones (a changed code selects again).
    void LigaCodigo(TEdit *codigo, const QList<QWidget *> &descricoes, TSpeedButton *botao,
                    bool multipla = false);
    QGridLayout *GradeFiltros() const { return grade_; }

private:
    void MontaFiltros(const QStringList &tiposData, const char *nomeEditValor);

    QGridLayout *grade_ = nullptr;
};

// "Busca - [v22.06.02.01]": the receivable titles' search of TFormCPRRec.
class TFormCRecebBusca : public TFormBuscaTitulo
{
    Q_OBJECT
public:
    explicit TFormCRecebBusca(QWidget *parent = nullptr);
    ~TFormCRecebBusca() override;

    static TTipoColunaBusca TipoColunaBusca;
    TTipoColunaBusca &TipoColuna() override { return TipoColunaBusca; }

protected:
    QString SQLSelecao(const QString &filtros) const override;
    QString ColunaData() const override;
};
