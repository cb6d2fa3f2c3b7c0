#pragma once

// TraduzExcecao, the translation this module's exception handler shows, lives in core (its
// TextoExcecao uses it too).
#include "core/validation/TraducaoExcecao.h"
#include "platform/rtl/Variant.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class Exception;
class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;
class QWidget;

// The supplier-representative screen while it is open. The screen comes in a later library, so
// it tells the module what the module's representative handlers reach on it; once the screen is
// gone (Tela null) they do their own part only.
struct TTelaRepresentante
{
    QPointer<QObject> Tela;
    // The municipality name and UF edits, filled from the party after every scroll.
    QList<QWidget *> DescricoesMunicipio;
    // The party a new representative row takes (the screen's own party row).
    std::function<Variant()> CodigoParceiro;
    // The screen's party aligned with the representative row (its code; 0 for none).
    std::function<void(const Variant &codigo)> SincronizaParceiro;
    // The toolbar by state and the screen's rights, and the municipality list button.
    std::function<void()> AtualizaBotoes;
    // The screen's part of a cancel of the representative row.
    std::function<void(TDataSet &dataSet)> AposCancelar;
};

// The main data module: created first and destroyed last. It connects the shared connection
// dbvux() through the alias's data-source settings (aliases.ini: "Orvalek", or "Orvalek_Ext"
// when the program got any argument), fixes the program's formats, holds the application
// exception handler in force until the main form installs its own, and the datasets of the small
// registers other screens edit through it (supplier representatives, company departments and
// sections, the party record).
class TDMComp : public QObject
{
    Q_OBJECT
public:
    // argumentos: the program's own arguments (not the program name, not Qt's options).
    explicit TDMComp(const QStringList &argumentos = QStringList(), QObject *parent = nullptr);
    ~TDMComp() override;

    // The alias the connection was set up with.
    QString Alias() const { return alias_; }

    // Shows the exception: a lost connection takes the reconnect path (TrataPerdaConexao), a
    // database refusal its Portuguese text (TextoRecusaBanco), anything else the translation
    // (TraduzExcecao), with MostraMensagem. Never raises.
    void ApplicationEvents1Exception(QObject *sender, const Exception &e);
    // Makes ApplicationEvents1Exception the application's exception handler.
    void InstalaTratadorExcecoes();

    TQuery *QueryRep;
    TDataSource *DsRep = nullptr;
    TUpdateSQL *USRep;
    // The representative screen registers itself here while it lives.
    void DefineTelaRepresentante(const TTelaRepresentante &tela) { telaRep_ = tela; }
    const TTelaRepresentante &TelaRepresentante() const { return telaRep_; }
    TQuery *QueryDepE;
    TDataSource *DsDepE;
    TUpdateSQL *UsDepE;
    TQuery *QuerySecE;
    TDataSource *DsSecE;
    TUpdateSQL *UsSecE;
    TQuery *QueryPar;
    TDataSource *DsPar;
    TUpdateSQL *USPar;

    // Client stock links: the client screen's stock list written into estcli, inside the
    // caller's transaction. The list has one row per product of the company: the mark "x"
    // ("X" or blank), estprocod, uvessegcod, estcliestmin, estcliest, estclipercmax and, for a
    // product already linked to the client, the link's keys estcliparcod, estcliprocod,
    // estcliuvessegcod (NULL otherwise). Each one posts a pending edit of the list first and
    // walks it from its first row with its controls disabled; they use nothing of the module.
    // Every row's link deleted (rows without one delete nothing).
    static void ExcluiEstoqueCliente(TDataSet &lista);
    // A link inserted for every marked row, for client cliparcod.
    static void InsereEstoqueCliente(TDataSet &lista, int cliparcod);
    // Unmarked rows lose their link; marked rows get one, or have theirs updated when any of
    // the three values differs at two decimals.
    static void GravaEstoqueCliente(TDataSet &lista, int cliparcod);

private:
    void DataModuleCreate(const QStringList &argumentos);
    void DataModuleDestroy();
    void CriaRepresentantes();
    void CriaDepartamentos();
    void CriaSecoes();
    void CriaParceiro();

    void QueryRepNewRecord(TDataSet &dataSet);
    void QueryRepAfterScroll(TDataSet &dataSet);
    void QueryRepAfterCancel(TDataSet &dataSet);
    void QueryRepAfterDelete(TDataSet &dataSet);
    void DsRepStateChange(QObject *sender);
    bool TelaRepresentanteAberta() const { return !telaRep_.Tela.isNull(); }
    void AtualizaTelaRepresentante();
    void QueryDepENewRecord(TDataSet &dataSet);
    void QueryDepEBeforePost(TDataSet &dataSet);
    void QuerySecENewRecord(TDataSet &dataSet);
    void QuerySecEBeforePost(TDataSet &dataSet);

    QString alias_;
    TTelaRepresentante telaRep_;
};

extern QPointer<TDMComp> DMComp;

// Sets the program's fixed formats (dd/mm/yyyy, hh:nn:ss, ',' decimal, '.' thousands) for the
// Qt side too: controls that show dates and numbers follow the Brazilian locale.
void DefineFormatosPrograma();
