#pragma once

#include "platform/db/DBTypes.h"
#include "platform/ui/Form.h"

#include <QString>

#include <memory>

namespace importacao {
struct TEditoresProduto;
}

class TBitBtn;
class TComboBox;
class TDataSet;
class TDMImportacao;
class TDMPropImportacao;
class TEdit;
class TMaskEdit;
class TQuery;
class TSpeedButton;

// What the item dialog reads of the screen that opens it: the header's company and supplier,
// the item dataset, and the operation's status and type.
class TDonoItemImportacao
{
public:
    virtual ~TDonoItemImportacao() = default;
    virtual int Empresa() const = 0;
    virtual int Fornecedor() const = 0;
    virtual TDataSet *Itens() const = 0;
    virtual QString StatusOperacao() const = 0;
    virtual QString TipoOperacao() const = 0;
};

// The import invoice as the dialog's owner: nfempparcod, nfparcod, QNFI, its operation.
class TDonoNFImportacao : public TDonoItemImportacao
{
public:
    explicit TDonoNFImportacao(const TDMImportacao &dados) : dados_(dados) {}
    int Empresa() const override;
    int Fornecedor() const override;
    TDataSet *Itens() const override;
    QString StatusOperacao() const override;
    QString TipoOperacao() const override;

private:
    const TDMImportacao &dados_;
};

// The import proposal as the dialog's owner: piempparcod, piparcod, QPII; a proposal has no
// operation, so no earlier entry is ever proposed.
class TDonoPropImportacao : public TDonoItemImportacao
{
public:
    explicit TDonoPropImportacao(const TDMPropImportacao &dados) : dados_(dados) {}
    int Empresa() const override;
    int Fornecedor() const override;
    TDataSet *Itens() const override;
    QString StatusOperacao() const override { return QString(); }
    QString TipoOperacao() const override { return QString(); }

private:
    const TDMPropImportacao &dados_;
};

// "INCLUIR ITEM IMPORTADO [v17.06.06.01]": the product, packaging, fiscal codes and clearance
// data of one imported item, chosen in a modal dialog that writes nothing. The caller may fill
// the declaration edits before showing it and reads the edits when Confirmado. The twins below
// differ only by the item columns of their owner.
class TFormIncluiItemImportacao : public TForm
{
    Q_OBJECT
public:
    TFormIncluiItemImportacao(const TDonoItemImportacao &dono, QWidget *parent = nullptr);
    ~TFormIncluiItemImportacao() override;

    TEdit *EditProCod = nullptr, *EditProDes = nullptr, *EditUveDes = nullptr, *EditUN = nullptr,
          *EditUveCod = nullptr, *EditProRef = nullptr, *EditMult = nullptr, *EditCFOP = nullptr,
          *EditCST = nullptr, *EditCSTIPI = nullptr, *EditCSTPisCofins = nullptr,
          *EditDICodExport = nullptr, *EditDILocal = nullptr;
    TMaskEdit *EditDIDtDesemb = nullptr;
    TComboBox *cbDIUF = nullptr;
    TSpeedButton *bbPro = nullptr, *bbseta = nullptr, *bbCFOP = nullptr, *bbCST = nullptr,
                 *bbCSTIPI = nullptr, *bbCSTPisCofins = nullptr;
    TBitBtn *bbImprExtPro = nullptr, *bbCancelar = nullptr;
    TQuery *QueryNFIUE = nullptr;

    // True only when OK passed every check.
    bool Confirmado = false;

    // The exporter, clearance state, place and date of the last declaration confirmed
    // (UltimaDeclaracao) proposed in the edits; after a confirmation, remembered from them.
    void PropoeUltimaDeclaracao();
    void GuardaUltimaDeclaracao() const;

    void FormCreate(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void bbCancelarClick(QObject *sender);
    void bbImprExtProClick(QObject *sender);
    void bbProClick(QObject *sender);
    void bbsetaClick(QObject *sender);
    void EditProCodEnter(QObject *sender);
    void EditProCodChange(QObject *sender);
    void EditProCodKeyPress(QObject *sender, QChar &key);
    void EditProCodExit(QObject *sender);

    // The lookups' statements of the code edits (kind 1 by code, kind 2 the listing).
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    bool BuscaProdutoImportacao();
    void PreencheEmbalagem();
    void PreencheUltimaEntrada();
    void ProdutoJaInserido(const TBookmark &posicao);

protected:
    // The owner's item column of `coluna` written in the invoice's names ("nficstcod").
    virtual QString ColunaItem(const QString &coluna) const = 0;

private:
    void MontaTela();
    void ConfereCampos();
    importacao::TEditoresProduto Editores() const;

    const TDonoItemImportacao &dono_;
};

class TFormNFImportacaoIncluiItem : public TFormIncluiItemImportacao
{
    Q_OBJECT
public:
    using TFormIncluiItemImportacao::TFormIncluiItemImportacao;

protected:
    QString ColunaItem(const QString &coluna) const override { return coluna; }
};

class TFormPropImportacaoIncluiItem : public TFormIncluiItemImportacao
{
    Q_OBJECT
public:
    using TFormIncluiItemImportacao::TFormIncluiItemImportacao;

protected:
    QString ColunaItem(const QString &coluna) const override
    {
        return QStringLiteral("pii") + coluna.mid(3);
    }
};
