#pragma once

#include "core/data/FiltrosConsulta.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Frame.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TCriadorLookup;
class TDateTimePicker;
class TEdit;
class TFrameValorMinMax;
class TGroupBox;
class TQuery;

// A code list ("1,5" as the lookups keep it) as a PostgreSQL integer array literal, "{1,5}",
// for "= any(cast(:p as integer[]))"; items that are not whole numbers are dropped, so they
// match nothing.
QString ArrayInteiros(const QString &codigos);

// The filter panel of the pricing screens: price books, product classification, supplier,
// companies, state, representative, client group, periods and price conditions. It reads the
// database only for its lookups; each screen composes its selection from the controls.
class TFrameFormPrecoFiltros : public TFrame
{
    Q_OBJECT
public:
    explicit TFrameFormPrecoFiltros(QWidget *owner = nullptr);
    ~TFrameFormPrecoFiltros() override;

    TGroupBox *gbLivro;
    TEdit *EditLPCod;
    TBitBtn *bbLP;
    TEdit *EditLPDes;

    TGroupBox *gbProduto;
    TEdit *EditForn;
    TBitBtn *bbForn;
    TEdit *EditForDes;
    TEdit *EditFamCod;
    TBitBtn *bbFam;
    TEdit *EditFamDes;
    TEdit *EditDepCod;
    TBitBtn *bbDepP;
    TEdit *EditDepDes;
    TEdit *EditSecpCod;
    TBitBtn *bbSec;
    TEdit *EditSecpDes;
    TEdit *EditCatCod;
    TBitBtn *bbCat;
    TEdit *EditCatDes;
    TEdit *EditScatCod;
    TBitBtn *bbSCat;
    TEdit *EditScatDes;
    TEdit *EditProCod;
    TBitBtn *bbPro;
    TEdit *EditProDes;
    TEdit *EditUveDes;
    TEdit *EditMarcaCod;
    TBitBtn *bbMarca;
    TEdit *EditMarcaDes;
    TEdit *EditAppCod;
    TBitBtn *bbApp;
    TEdit *EditAppDes;
    TComboBox *cbProd;
    TDateTimePicker *DTI_Prod;
    TDateTimePicker *DTF_Prod;
    TCheckBox *CBQ;

    TGroupBox *gbPreco;
    TEdit *EditUFSigla;
    TBitBtn *bbUF;
    TEdit *EditUFDes;
    TEdit *EditEmpCod;
    TBitBtn *bbEmp;
    TEdit *EditEmpDes;
    TEdit *EditRCACod;
    TBitBtn *bbRCA;
    TEdit *EditRCADes;
    TEdit *EditGrupoCliCod;
    TBitBtn *bbGrupoCli;
    TEdit *EditGrupoCliDes;
    TComboBox *cbPrecoCampo;
    TFrameValorMinMax *FrameValorMinMax1;
    TComboBox *cbCPA;
    TComboBox *cbCPOperador;
    TComboBox *cbCPB;
    TComboBox *cbAlteracaoPreco;
    TDateTimePicker *DTI_Preco;
    TDateTimePicker *DTF_Preco;
    TCheckBox *checkUltAltPreco;

    TCriadorLookup *LookupRCA = nullptr;
    TCriadorLookup *LookupGrupoCli = nullptr;
    TCriadorLookup *LookupLP = nullptr;
    TCriadorLookup *LookupPro = nullptr;
    TCriadorLookup *LookupEmp = nullptr;

    // Every code edit and both range values emptied, both "Qualquer Data" checked, every list
    // on its first item; the dates stay.
    void LimparFiltros();
    // The panel usable (consulting) or frozen (altering prices).
    void HabilitarFiltros(bool habilitado);
    // The statements of the frame's own lookups (tipo 1 by code, tipo 2 the listing).
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql);
    // The join that keeps only the books used by active clients of the representative and/or
    // the client group ('' when both are empty), ending "as clirca on clirca.clircalpcod =
    // lpcod". With a parameter list the codes are bound there (:rca, :grupocli); without one
    // (the lookup's statements, which take only :0) they are written as whole numbers, and a
    // code that is not one matches no client.
    QString MontaJoinLivrosCliente(TSQLParametrizado *parametros = nullptr) const;
    // The price range ("Busca por Preços") or the comparison ("Comparativo de Preços") is set.
    bool TemFiltroValores() const;
    // A computed price row passes the range and the comparison: `quantidade`(i) is quantity i
    // of cbPrecoCampo (0 "Preço Atual" … 5 "Margem Ideal") as the grid shows it.
    bool PassaFiltroValores(const std::function<double(int)> &quantidade) const;
    void bbRCAClick(QObject *sender);
    void bbGrupoCliClick(QObject *sender);

private:
    void MontaLayout();
    void CriaLookups();
};
