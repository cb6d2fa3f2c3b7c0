#pragma once

#include "finance/documents/FormEstornoDocumentos.h"

#include <QPointer>
#include <QString>

class TDataSet;

// "Estorno de Antecipação" (classic item "FinEstAnt", tree key "formestant"; one instance, a
// plain form with its own taskbar button): the anticipated receivables ("AN") of every company
// listed with the amount to reverse ("Valor.Pag", the document's value, editable), ticked, and
// taken back in one transaction by TDMDoc::EstornarAntecipacoes on the anticipation's date
// ("Mesma da Antecipação") or the one chosen.
class TFormEstAnt : public TFormEstornoDocumentos
{
    Q_OBJECT
public:
    explicit TFormEstAnt(QWidget *parent = nullptr);
    ~TFormEstAnt() override;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormDestroy(QObject *sender);
    void tbGravarClick(QObject *sender) override;
    // A changed amount must be above 0: "O valor do Estorno deve ser maior que zero.".
    void QueryDocBeforePost(TDataSet &dataSet);

    // The selection statement of the anticipated documents, before the filters' conditions.
    static QString SQLDocumentos();

protected:
    QString SQLPesquisa(const QString &tabela, int tipo) const override;
    // With rows the grid edits the mark and "Valor.Pag"; without, read-only by whole rows.
    void ConfiguraGrade() override;
};

extern QPointer<TFormEstAnt> FormEstAnt;
