#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>

#include <memory>

class TCriadorLookup;
class TDBGrid;
class TEdicaoEmCache;
class TEdit;
class TGroupBox;
class TLabel;
class TQuery;
class TSpeedButton;

// "Manutenção dos Grupos de Tributações Especiais" (form key "formestgt"): the tax groups one
// product of the current company takes from an origin state to a destination state (estgt),
// over the sales data module's QueryEstGT. "&Buscar" chooses the product; "&Alterar" enters the
// editing mode, where pairs are added, changed and deleted in the dataset's cache only;
// "&Gravar" writes them all in one transaction of its own, Esc gives them all up. No
// transaction is held while the user edits, so nothing another screen writes meanwhile joins
// it. "&Excluir" deletes every special group of the product. Help topic 71. One instance
// (FormEstGT).
class TFormEstGT : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormEstGT(QWidget *parent = nullptr);
    ~TFormEstGT() override;

    TQuery *QueryEstGT; // the data module's
    TDataSource *DsEstGT;
    TEdit *EditProCod; // hidden
    TLabel *LabelProduto;
    TEdit *EditProDes;
    TDBGrid *DBGrid;
    TGroupBox *GroupBox1;
    TLabel *LabelOrigem;
    TEdit *Edit1; // origin state
    TSpeedButton *bbOrig;
    TLabel *LabelDestino;
    TEdit *Edit2; // destination state
    TSpeedButton *bbDest;
    TLabel *LabelGT;
    TEdit *Edit3; // tax group
    TSpeedButton *bbGT;
    TEdit *EditGTDes;

    bool EmEdicao() const;

    // Kind 1 by the code, kind 2 the listing, of the three inputs and their list buttons.
    void RetornaSQLLookup(QObject *controle, int tipo, QString &sql);
    bool ValidaTributacaoEspecial();
    // The pair typed that the product has already: alter (its group into the input), delete
    // (from the cache) or cancel.
    void VerificaTributacaoExistente();
    void IncluiTributacaoEspecial();
    void GravaTributacaoEspecial();
    void HabilitaEdicao(bool habilita);

    void tbBuscarClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void DBGridColDblClick(QObject *sender);
    void GroupBox1Exit(QObject *sender);

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

private:
    void MontaTela();
    void AbreTributacoes();
    void AtualizaBotoes();
    // Enter in the group input or a choice in its listing: the three inputs checked, the group
    // looked up, then the pair written into the cache.
    void ConfirmaGrupo(bool listagem);

    std::unique_ptr<TEdicaoEmCache> edicao_;
    TCriadorLookup *lookupOrig_ = nullptr;
    TCriadorLookup *lookupDest_ = nullptr;
    TCriadorLookup *lookupGT_ = nullptr;
};

extern QPointer<TFormEstGT> FormEstGT;
