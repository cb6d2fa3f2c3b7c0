#pragma once

#include "invoicing/other/FormManNF.h"

#include <QPointer>

class TComboBox;
class TDBEdit;
class TDBGrid;
class TDMManNFEnt;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;

// "Manutenção de Notas de Entrada" (form key "formmannf"): corrects the fiscal data of a stored
// incoming invoice — dates, party, model, key, carrier, weights and volumes, the header's tax
// totals, the observation and the items' tax data — on the maintenance screens' shared base. It
// neither creates nor deletes invoices or items, and touches no stock, cost or payable.
class TFormManNFEnt : public TFormManNF
{
    Q_OBJECT
public:
    explicit TFormManNFEnt(QWidget *parent = nullptr);
    ~TFormManNFEnt() override;

    TDMManNFEnt *DM() const { return dm_; }

    TGroupBox *GroupCabecalho = nullptr;
    TDBEdit *DBEdit3 = nullptr; // number
    TDBEdit *DBEdit4 = nullptr; // series
    TDBEdit *DBEdit6 = nullptr; // emission
    TDBEdit *DBEdit7 = nullptr; // exit
    TDBEdit *DBEdit8 = nullptr; // entry
    TLabel *LabelParceiro = nullptr;
    TDBEdit *DBEditPar = nullptr;
    TEdit *EditCNPJ = nullptr;
    TEdit *EditForDes = nullptr;
    TEdit *EditFantasia = nullptr;
    TEdit *EditMunicipio = nullptr;
    TDBEdit *DBEditPesoLiq = nullptr;
    TDBEdit *DBEditPesoBruto = nullptr;
    TDBEdit *DBEditEspecie = nullptr;
    TDBEdit *DBEdit5 = nullptr; // volumes
    TDBEdit *DBEditTipoFrete = nullptr;
    TGroupBox *GroupImposto = nullptr;
    TDBEdit *DBEditvlpro = nullptr;
    TDBEdit *DBEditbcicms = nullptr;
    TDBEdit *DBEditvlicms = nullptr;
    TDBEdit *DBEditvlfrete = nullptr;
    TDBEdit *DBEditvlipi = nullptr;
    TDBEdit *DBEditbcicmsst = nullptr;
    TDBEdit *DBEditvlicmsst = nullptr;
    TDBEdit *DBEditvlseguro = nullptr;
    TDBEdit *DBEditvloutrasdesp = nullptr;
    TDBEdit *DBEditvldesc = nullptr;
    TDBEdit *DBEditvlisento = nullptr;
    TDBEdit *DBEditvloutros = nullptr;
    TDBEdit *DBEdit2 = nullptr; // total
    TGroupBox *GroupTotaisItens = nullptr;
    TLabel *lbBaseICMS = nullptr;
    TLabel *lbValorICMS = nullptr;
    TLabel *lbBaseICMSST = nullptr;
    TLabel *lbValorICMSST = nullptr;
    TLabel *lbValorProduto = nullptr;
    TLabel *lbValorIPI = nullptr;
    TDBGrid *DBGridNFI = nullptr;
    TMemo *Mnfobs = nullptr;

    void tbBuscarClick(QObject *sender) override;
    void DBEdit7Exit(QObject *sender);
    void DBEditvldescExit(QObject *sender);
    bool Gravar() override;
    // The header's lookups: kind 1 by code, 2 the listing (carrier, operation, party).
    void RetornaSQLCabecalho(QObject *sender, int tipo, QString &sql) const;

protected:
    QString Observacao() const override;
    void AtualizaTela() override;
    void AtualizaEstado() override;

private:
    void MostraTotaisItens();
    TDMManNFEnt *dm_ = nullptr;
};

extern QPointer<TFormManNFEnt> FormManNFEnt;
