#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "platform/db/DBTypes.h"
#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>

class QGridLayout;
class QVBoxLayout;
class TDataSet;
class TDataSource;
class TDBEdit;
class TEdit;
class TField;
class TPageControl;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TUpdateSQL;
struct TGravacaoParceiro;

// The base both screens of a party role stand on (the company, TFormEmp, and the sales
// representative, TFormRCA): the party row (QueryPar on par) beside the role's own query, the
// pages, the name, nickname, document and municipality edits of the party, the code lookups
// (whose list buttons work only while the role row is edited), the toolbar's "Novo", "Alterar",
// "Gravar" and "Excluir" over both rows (saved together by GravaParceiroComPapel), and the
// party's and the role's dataset events they share. A screen gives its role's fields, its
// pages, its lookups' statements and what its role row does of its own.
class TFormPapelParceiro : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    ~TFormPapelParceiro() override;

    TPageControl *PageControl1 = nullptr;
    TDBEdit *DBEditParDes = nullptr;
    TDBEdit *DBEditParFan = nullptr;
    TDBEdit *DBEditParCNPJCPF = nullptr;
    TDBEdit *DBEditParMunCod = nullptr;
    TSpeedButton *bbMun = nullptr;
    TEdit *EditMunDes = nullptr;
    TEdit *EditMunUF = nullptr;

    TQuery *QueryPar = nullptr;
    TUpdateSQL *USPar = nullptr;
    TDataSource *DsPar = nullptr;

    // The statements of every lookup of the screen.
    virtual void MontaSQLLookup(QObject *sender, int tipo, QString &sql) = 0;

    // A new party with its role row: the document focused without its mask, code 0, active,
    // on the first page.
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    // The configured delete checks, the question and the role row deleted.
    virtual void tbExcluirClick(QObject *sender);

    void QueryParBeforePost(TDataSet &dataSet);
    void QueryParAfterScroll(TDataSet &dataSet);
    void QueryParAfterCancel(TDataSet &dataSet);

protected:
    explicit TFormPapelParceiro(QWidget *parent = nullptr);

    // The role's query, its source and its party-code column; once, when they exist.
    void DefinePapel(TQuery *papel, TDataSource *fontePapel, const QString &campoCodigo);
    // The registration's configuration on the role's source and code (the party's after-scroll
    // shows the code, not the controller).
    TConfiguracaoCadastro ConfiguracaoPapel(const QString &titulo, int ajuda) const;

    // QueryPar ("select * from par where parcod = :0") with its code ("00000000") first; the
    // screen adds its fields with CampoParceiro (on page `pagina`), then ConcluiQueryParceiro.
    void NovaQueryParceiro(int pagina);
    TField &CampoParceiro(const char *nome, TFieldType tipo, int tamanho, const QString &rotulo);
    void ConcluiQueryParceiro();
    // The party's groups of fields, each in its order: the name, nickname and document
    // (required, labelled by the screen); the RG with its issuer, state and date; the address
    // (street, district, postcode with its mask, the municipality required, labelled by the
    // screen); the phone, fax and mobile with their area codes, e-mail and web; the dates of
    // registration and change and the status.
    void CamposNomeParceiro(const QString &nome, const QString &apelido, const QString &documento);
    void CamposRGParceiro(bool obrigatorio);
    void CamposEnderecoParceiro(const QString &municipio);
    void CamposContatoParceiro();
    void CamposSituacaoParceiro();
    // A person's party (a representative, an employee): the groups above with the name labelled
    // "Descrição", the nickname "Apelido", the document `documento`, the RG required and the
    // municipality "Cidade"; then the state registration, the producer's registration, the
    // birthday and parim.
    void CamposPessoaParceiro(const QString &documento);

    // The client's column with the code panel on top, and the pages (PageControl1) added to it;
    // a page named and titled.
    QVBoxLayout *CriaColuna();
    void CriaPaginas(QVBoxLayout *coluna);
    TTabSheet *NovaPagina(const QString &titulo, const QString &nome);
    // The party's name and nickname edits (upper case) on `pai`.
    void CriaNomeEApelido(QWidget *pai);
    // A municipality row labelled `rotulo` on `g` (from column 1, `colunas` wide): its code edit
    // `nomeEdit` on `campo` of `fonte`, the list button bb<prefixo>Mun, the name
    // Edit<prefixo>MunDes and the state Edit<prefixo>MunUF.
    void LinhaMunicipio(QWidget *pai, QGridLayout *g, int &l, const QString &rotulo,
                        const char *nomeEdit, TDataSource *fonte, const char *campo,
                        const QString &prefixo, int colunas, TDBEdit *&codigo, TSpeedButton *&lista,
                        TEdit *&nome, TEdit *&uf);

    // A code lookup of the screen (statements by MontaSQLLookup).
    struct TLookupPapel
    {
        TDBEdit *Codigo;
        QList<QWidget *> Descricoes;
        TSpeedButton *Lista;
    };
    // After the layout: the pages known to the controller, the lookups, the toolbar, the
    // party's events and its document, the role's events (new record, before post, after
    // scroll, after cancel, after delete, state change). `aoMudarEstadoDocumento`: see
    // LigaDocumentoParceiro.
    void LigaPapel(std::initializer_list<TLookupPapel> lookups, TTabSheet *paginaNovo,
                   std::function<void()> aoMudarEstadoDocumento = {});

    // The role row's own events.
    virtual void PapelNovoRegistro(TDataSet &dataSet) = 0;
    virtual void PapelAntesDePostar(TDataSet &dataSet) = 0;
    virtual void PapelAposRolar(TDataSet &dataSet) = 0;
    // After a cancel (what never reached the database dropped, the party's edit cancelled),
    // before the buttons follow.
    virtual void PapelCancelado(TDataSet &) {}
    // The role's source changed state: the buttons follow.
    virtual void PapelMudouEstado();
    // The screen's part of the save (checks before, what a new row adds).
    virtual void CompletaGravacao(TGravacaoParceiro &) {}

    // The toolbar and the lookups' list buttons (only while the role row is edited).
    void AtualizaBotoes();
    // The role row's party code (0 when it is empty).
    Variant CodigoPapel(const TDataSet &dataSet) const;

    TQuery *papel_ = nullptr;
    TDataSource *fontePapel_ = nullptr;
    QString campoCodigo_;
    // The role row is inserted before the new party gets its code and status.
    bool inserePapelAntes_ = false;

private:
    int paginaParceiro_ = 0;
    TTabSheet *paginaNovo_ = nullptr;
    QList<TSpeedButton *> listas_;
};
