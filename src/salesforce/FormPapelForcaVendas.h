#pragma once

#include "registrations/FormPapelParceiro.h"

#include <QList>
#include <QString>

class TEdit;
class TTabSheet;

// What sets the promoters' and the supervisors' screens apart (their one design is
// TFormPapelForcaVendas).
struct TDesenhoPapelForcaVendas
{
    QString NomeTela;           // object name ("FormProm")
    QString Titulo;             // caption
    QString Banner;             // PanelTitulo
    QString Tabela;             // role table
    QString NomeQuery;          // "QueryProm"
    QString NomeUpdate;         // "USProm"
    QString NomeFonte;          // "DsProm"
    QString SQLPapel;           // the role dataset's statement, by the party code (:0)
    const char *CampoCodigo;    // the role's party code
    const char *CampoCategoria; // the role's representative category (cr)
    QString SQLListaMunicipio;  // the municipality listing (like :0)
    QString TituloListagem;
    QString SQLListagem;
    QString SQLBusca; // "like :0" on the name
    QList<TVerificacaoExclusao> VerificacoesExclusao;
    QString ObjetoExclusao;
    bool EditFantasia = false; // an edit for the trade name (overwritten by the name on saving)
    bool EditWWW = false;      // an edit for the web address
    // The descriptions after a scroll, by the party code (:0): the category alone, or the
    // municipality's name and state and the category (also after the party's scroll).
    bool DescricoesComMunicipio = false;
    QString SQLDescricoes;
};

// The promoters' and the supervisors' screens: a party (QueryPar) with its role row (prom or
// supervisor) and its representative category, saved together (TFormPapelParceiro). The trade
// name is always the name; deleting removes only the role row, after the configured checks;
// "Buscar" focuses the document. Help 58.
class TFormPapelForcaVendas : public TFormPapelParceiro
{
    Q_OBJECT
public:
    ~TFormPapelForcaVendas() override;

    TTabSheet *TabSheetDados = nullptr;
    TDBEdit *DBEditParEmail = nullptr;
    TDBEdit *DBEditParWWW = nullptr; // supervisors only
    TDBEdit *DBEditCRCod = nullptr;
    TSpeedButton *bbCR = nullptr;
    TEdit *EditCRDes = nullptr;

    TQuery *QueryPapel = nullptr;
    TUpdateSQL *USPapel = nullptr;
    TDataSource *DsPapel = nullptr;

    void MontaSQLLookup(QObject *sender, int tipo, QString &sql) override;
    void tbBuscarClick(QObject *sender);

    const TDesenhoPapelForcaVendas &Desenho() const { return desenho_; }

protected:
    explicit TFormPapelForcaVendas(const TDesenhoPapelForcaVendas &desenho,
                                   QWidget *parent = nullptr);

    void PapelNovoRegistro(TDataSet &dataSet) override;
    void PapelAntesDePostar(TDataSet &dataSet) override;
    void PapelAposRolar(TDataSet &dataSet) override;
    void PapelCancelado(TDataSet &dataSet) override;
    void CompletaGravacao(TGravacaoParceiro &g) override;

private:
    void CriaCampos();
    void MontaTela();
    void MostraDescricoes(const Variant &codigo);

    TDesenhoPapelForcaVendas desenho_;
};
