#pragma once

#include "platform/db/DBTypes.h"
#include "platform/rtl/Variant.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TComboBox;
class TCustomEdit;
class TDataSet;
class TDataSource;
class TDBGrid;
class TEdit;
class TFormCli;
class TGroupBox;
class TListasCliente;
class TMaskEdit;
class TPainelGRID;
class TQuery;
class TRadioGroup;
class TSpeedButton;

// The entry panels of the client's lists on the client screen: plain edits above each list's
// read-only grid that write one row at a time into the list's cache (the price books are
// edited in their own grid instead, the further addresses through a TPainelGRID).
//
// Each panel has a key edit. Leaving it with a new key looks the key up (a code edit through
// its listing when not found; the partner's CPF must be valid) and, when the list already has
// that key, asks "Registro já existente. O que deseja fazer?": alter loads the row into the
// panel, delete drops it from the list, cancel empties the panel. Enter in the panel's last
// edit confirms the row after the panel's required edits: the row of that key is changed, or a
// new one added, and the panel is emptied for the next one. A double click on a list's row puts
// its key into the key edit and leaves it, as the user would.
//
// Everything is usable only while the client is inserted or edited; the credit-protection
// records, the collection types, the special plans and the price books also need the
// management privilege. The key and sequence edits are emptied at every change of state.
class TPaineisListasCliente : public QObject
{
    Q_OBJECT
public:
    TPaineisListasCliente(TFormCli *tela, TListasCliente *listas);
    ~TPaineisListasCliente() override;

    // The groups of the panels, built into `pai` (each once).
    TGroupBox *MontaReferencias(QWidget *pai);
    TGroupBox *MontaBancarias(QWidget *pai);
    TGroupBox *MontaProtecoes(QWidget *pai);
    TGroupBox *MontaSocios(QWidget *pai);
    TGroupBox *MontaVendedoresAlternativos(QWidget *pai);
    TGroupBox *MontaTiposCobranca(QWidget *pai);
    TGroupBox *MontaPlanosEspeciais(QWidget *pai);
    TGroupBox *MontaLivrosEmpresa(QWidget *pai);
    TGroupBox *MontaOutrosEnderecos(QWidget *pai);

    // Enabling by the client's state and the privilege; the key edits emptied.
    void AtualizaEstado();
    // Whether Enter in this control confirms a row (it is then not a Tab).
    bool EhConfirmador(const QObject *controle) const;

    // The confirmations (Enter in the confirming edits).
    void ConfirmaBanco();
    void ConfirmaReferencia();
    void ConfirmaSocio();
    void ConfirmaProtecao();
    void ConfirmaTipoCobranca();
    void ConfirmaPlano();
    // The representative typed (or chosen) is added, or, when already in the list, removed
    // after "R.C.A. alternativo já cadastrado. Deseja excluí-lo?".
    void ConfirmaVendedor(bool procurar = true);

    // "Referências" - "Comerciais / Pessoais".
    TEdit *EditRefNumero = nullptr;
    TRadioGroup *RadioGroupTipoRef = nullptr;
    TEdit *EditRefLocal = nullptr;
    TEdit *EditRefFone = nullptr;
    TEdit *EditRefContato = nullptr;
    TEdit *EditRefCelular = nullptr;
    TMaskEdit *EditRefClienteDesde = nullptr;
    TEdit *EditRefMaiorCompra = nullptr;
    TMaskEdit *EditRefUltCompra = nullptr;
    TEdit *EditRefFormaPag = nullptr;
    TEdit *EditRefLimite = nullptr;
    TEdit *EditRefMediaAtraso = nullptr;
    TEdit *EditRefEmail = nullptr;
    TEdit *EditRefObs = nullptr;
    TDBGrid *DBGridCliR = nullptr;
    // "Bancárias".
    TEdit *EditBanCod = nullptr;
    TEdit *EditBanDes = nullptr;
    TSpeedButton *bbBan = nullptr;
    TEdit *EditBanAg = nullptr;
    TEdit *EditBanCC = nullptr;
    TEdit *EditBanFone = nullptr;
    TEdit *EditBanContato = nullptr;
    TEdit *EditBanObs = nullptr;
    TDBGrid *DBGridCliBan = nullptr;
    // "Proteções ao Crédito".
    TEdit *EditPCredCod = nullptr;
    TEdit *EditPCredDes = nullptr;
    TSpeedButton *bbPCred = nullptr;
    TEdit *EditPCredObs = nullptr;
    TDBGrid *DBGridCliPCred = nullptr;
    // "Sócios".
    TEdit *EditSocCPF = nullptr;
    TEdit *EditSocNome = nullptr;
    TMaskEdit *EditSocDtNasc = nullptr;
    TDBGrid *DBGridCliSoc = nullptr;
    // "Vendedores Alternativos".
    TEdit *EditRCACod = nullptr;
    TEdit *EditRCADes = nullptr;
    TSpeedButton *bbRCA = nullptr;
    TDBGrid *DBGridCliRCA = nullptr;
    // "Tipos de Cobrança".
    TEdit *EditTCCod = nullptr;
    TEdit *EditTCDes = nullptr;
    TSpeedButton *bbTC = nullptr;
    TSpeedButton *bbMaisTC = nullptr;
    TEdit *EditTCSeq = nullptr;
    TDBGrid *DBGridCliTC = nullptr;
    // "Planos de Pagamento Especiais".
    TEdit *EditPlPgCod = nullptr;
    TEdit *EditPlPgDes = nullptr;
    TSpeedButton *bbPlPg = nullptr;
    TSpeedButton *bbMaisPlPg = nullptr;
    TEdit *EditPlPgConfirma = nullptr;
    TDBGrid *DBGridCliPlPg = nullptr;
    // "Livro por Empresa".
    TGroupBox *GroupBoxLivros = nullptr;
    TDBGrid *DBGridCliLP = nullptr;
    // "Outros Endereços".
    TEdit *EditCliEndSeq = nullptr;
    TComboBox *ComboCliEndTipo = nullptr;
    TEdit *EditCliEndRua = nullptr;
    TEdit *EditCliEndNro = nullptr;
    TEdit *EditCliEndBai = nullptr;
    TEdit *EditCliEndInstituicao = nullptr;
    TEdit *EditCliEndLocCod = nullptr;
    TEdit *EditCliEndLocDes = nullptr;
    TSpeedButton *bbCliEndLoc = nullptr;
    TEdit *EditCliEndMunCod = nullptr;
    TEdit *EditCliEndMunDes = nullptr;
    TEdit *EditCliEndMunUF = nullptr;
    TSpeedButton *bbCliEndMun = nullptr;
    TEdit *EditCliEndCEP = nullptr;
    TEdit *EditCliEndFone = nullptr;
    TEdit *EditCliEndInvestidor = nullptr;
    TDBGrid *DBGridCliEnd = nullptr;
    TPainelGRID *PainelCliEnd = nullptr;

private:
    // One panel's key edit and what its list does with an existing key.
    struct TEntrada
    {
        TEdit *Chave = nullptr;
        QList<QWidget *> Descricoes;
        TSpeedButton *Botao = nullptr;
        // The code's lookup (a name of TFormCli::SQLLookup); empty for the partners' CPF and
        // the reference number, which are not looked up.
        QString Lookup;
        // The sources that lend the listing its columns: on leaving the edit and on the button.
        TDataSource *FonteSaida = nullptr;
        TDataSource *FonteBotao = nullptr;
        TDataSource *Lista = nullptr;
        QString CampoChave;
        // The key's value to find in the list (none: the integer of the edit).
        std::function<Variant()> ValorChave;
        // Keys without a lookup: false stops (the check said why).
        std::function<bool()> ValidaChave;
        // "mrAlterar": the row into the panel (none: the answer does nothing).
        std::function<void()> Carrega;
        // "mrExcluir" (none: the row is deleted).
        std::function<void()> Exclui;
        std::function<void()> Limpa;
        // The text the edit had when entered (keys without a lookup).
        QString Lembrado;
    };
    TEntrada *NovaEntrada();
    // A key edit with a lookup: its description edit, list button, the lookup's name, the list
    // and its key field, the sources lending the listings their columns.
    TEntrada *NovaEntradaCodigo(TEdit *chave, TEdit *descricao, TSpeedButton *botao,
                                const QString &lookup, TDataSource *lista,
                                const QString &campoChave, TDataSource *fonteSaida,
                                TDataSource *fonteBotao);
    // Enter in the edit confirms (it is then not a Tab); other keys go to `outras`.
    void ConfirmaComEnter(TCustomEdit *edit, void (TPaineisListasCliente::*confirma)(),
                          const std::function<void(QChar &)> &outras = {});
    void ConfirmaVendedorDigitado();
    void LigaEntrada(TEntrada *entrada, TDBGrid *grid);
    QString SQLEntrada(const TEntrada &entrada, int tipo) const;
    void SaidaChave(TEntrada &entrada);
    void VerificaExistente(TEntrada &entrada);

    bool Editando() const;
    int CodigoCliente() const;

    void CarregaReferencia();
    void LimpaReferencia();
    void LimpaBanco();
    void LimpaSocio();

    // "Livro por Empresa": the book typed into the grid looked up for the row's company and
    // the delivery municipality's state.
    bool MunicipioEntrega(Variant &municipio) const;
    void LivroSaida();
    void LivroTecla(QChar &key);
    bool ColunaLivro() const;
    QList<Variant> ParametrosLivro(const Variant &municipio) const;

    TFormCli *tela_ = nullptr;
    TListasCliente *listas_ = nullptr;
    std::vector<std::unique_ptr<TEntrada>> entradas_;
    QList<QWidget *> comuns_;     // usable while the client is edited
    QList<QWidget *> gerenciais_; // and with the management privilege
    QList<TEdit *> chaves_;       // emptied at every change of state
    QList<QObject *> confirmadores_;
    bool confirmandoReferencia_ = false;
    QString livroRegistrado_;
    TDataSetNotifyEvent aposRolarReferencia_;
};
