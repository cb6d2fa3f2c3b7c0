#pragma once

#include "core/forms/FormBase.h"

#include <QList>
#include <QPointer>
#include <QString>

class TBitBtn;
class TDataSet;
class TDataSource;
class TDBEdit;
class TEdit;
class TPageControl;
class TQuery;
class TSpeedButton;
class TUpdateSQL;

// "Configurações de Contas": the accounts and collection types of the automatic postings, the
// installation's one confconta row (key 1) and the company's two cash-adjustment accounts of
// conf. "&Alterar" edits both (inserting the confconta row when there is none), "&Gravar"
// writes both in one transaction. Typed codes look up active accounts only; the descriptions
// read with the row show inactive ones too. Opened by the form key "formconfconta"; one
// instance (FormConfConta).
class TFormConfConta : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConfConta(QWidget *parent = nullptr);
    ~TFormConfConta() override;

    // One code edit of the screen: its column, the edit, its list button and description.
    struct TCodigoConf
    {
        QString Coluna;
        bool TipoCobranca = false; // a collection type (tc), else an account (conta)
        TDBEdit *Edit = nullptr;
        TSpeedButton *Botao = nullptr;
        TEdit *Descricao = nullptr;
    };

    TPageControl *PageControl1;
    TBitBtn *bbAlterar;
    TBitBtn *bbGravar;
    TQuery *QConfConta;
    TUpdateSQL *UsConfConta;
    TDataSource *DsConfConta;
    TQuery *QConf;
    TUpdateSQL *UsConf;
    TDataSource *DsConf;
    QList<TCodigoConf> Codigos;

    // The code edit of a column (nullptr when the screen has none for it).
    const TCodigoConf *Codigo(const QString &coluna) const;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void bbAlterarClick(QObject *sender);
    void bbGravarClick(QObject *sender);
    void QConfContaBeforePost(TDataSet &dataSet);
    void QConfContaNewRecord(TDataSet &dataSet);
    void DsStateChange(QObject *sender);
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

private:
    void MontaTela();
    void PreencheDescricoes();
    bool Editando() const;
};

extern QPointer<TFormConfConta> FormConfConta;
