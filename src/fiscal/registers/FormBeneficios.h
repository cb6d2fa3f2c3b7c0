#pragma once

#include "core/forms/ControladorCadastro.h"
#include "platform/db/DBTypes.h"
#include "registrations/FormTabelaSimples.h"

#include <QList>
#include <QPointer>

class QGridLayout;
class TDBDateEdit;
class TDBEdit;
class TDBMemo;
class TGroupBox;
class TLabel;
class TUpdateSQL;

// What sets one register of tax benefits apart from the other.
struct TDefinicaoBeneficio
{
    struct Campo
    {
        const char *Nome;
        TFieldType Tipo;
        int Tamanho;
        const char *Rotulo;
        bool Obrigatorio = false;
    };
    const char *NomeForm;
    const char *Caption;
    const char *Tabela;
    const char *Chave;
    const char *Sequencia; // the key of a new row is drawn from it on save
    const char *CampoDescricao;
    const char *NomeQuery;
    const char *NomeUpdate;
    const char *NomeFonte;
    QList<Campo> Campos; // the key first
    QString SQLBusca;
    QString TituloListagem;
    QString SQLListagem;
    QList<TVerificacaoExclusao> VerificacoesExclusao;
    QString ObjetoExclusao;
};

// The common screen of the two registers of tax benefits: one row at a time by its code (drawn
// from the table's series when saved and shown in the code bar), the description (capitals)
// focused on a new row, the two delete checks in order before the confirmation (a benefit still
// named elsewhere is refused by the database's keys), search, listing, help topic 38. Each
// register adds its own inputs under the description.
class TFormBeneficios : public TFormTabelaSimples
{
    Q_OBJECT
public:
    TLabel *LabelDescricao;
    TDBEdit *DBEditDescricao;

protected:
    TFormBeneficios(const TDefinicaoBeneficio &definicao, QWidget *parent);

    TQuery *query_;
    TUpdateSQL *update_;
    TDataSource *fonte_;
    QGridLayout *grade_; // row 0: the description; a register's inputs from row 1
};

// "Manutenção de Benefícios Tributários" (form key "formbenef"): the benefits (benef) that
// clients and companies hold and the rules by benefit (tribbenef) pick tax groups by, with the
// ICMS rate reductions of pricing. One instance (FormBenef).
class TFormBenef : public TFormBeneficios
{
    Q_OBJECT
public:
    explicit TFormBenef(QWidget *parent = nullptr);

    TQuery *QBenef;
    TUpdateSQL *UsBenef;
    TDataSource *DsBenef;
    TGroupBox *GroupBoxEntrada;
    TLabel *LabelRedAliqEntrada;
    TDBEdit *DBEditRedAliqEntrada;
    TGroupBox *GroupBoxSaida;
    TLabel *LabelRedAliqSaida;
    TDBEdit *DBEditRedAliqSaida;
};

// "Manutenção de Benefícios Tributários do Produto" (form key "formbenf", classic item
// "cadbenf"): the product benefit codes (beneficios) that tax groups carry, product links
// (ben_trib) are keyed by and clients are given, with their validity and an observation. One
// instance (FormBenf).
class TFormBenf : public TFormBeneficios
{
    Q_OBJECT
public:
    explicit TFormBenf(QWidget *parent = nullptr);

    TQuery *QBenf;
    TUpdateSQL *UsBenf;
    TDataSource *DsBenf;
    TLabel *LabelCBenef;
    TDBEdit *DBEditCBenef;
    TLabel *LabelDtIni;
    TDBDateEdit *DBEditDtIni;
    TLabel *LabelDtFim;
    TDBDateEdit *DBEditDtFim;
    TGroupBox *GroupBoxObs;
    TDBMemo *DBMemoObs;
};

extern QPointer<TFormBenef> FormBenef;
extern QPointer<TFormBenf> FormBenf;
