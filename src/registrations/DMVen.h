#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TDataSet;
class TFormCadastroVenda;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The shared data module of the sales side, created once at start-up and reached through
// DMVen. So far it holds the credit-protection bodies (pcred), which their screen edits and the
// client screen's credit records look up, and the regions (reg), routes (rota), places (prac)
// and activity branches (ra); the other sales registers join it with their screens.
//
// Regions, routes, places and activity branches (one row by code) follow the same rules as the
// credit-protection bodies below, each with its own screen; the new row focuses the description
// (the supervisor's code for regions, the code for activity branches). Scrolling a region also
// shows its name ("REGIONAL " and the supervisor's) and the supervisor's name on the regions
// screen, whose supervisor list button is enabled only while a row is being edited.
//
// Credit-protection bodies (QueryPCred, one row by pcredcod):
// - New row: the description's control focused, pcredcod 0.
// - Before post: the write statements rebuilt from the changed fields (a required field left
//   empty is named and the post stops); a new row takes its code from seq_pcred.
// - After post: the row is written and committed at once.
// - After delete: written and committed at once; the screen's toolbar follows.
// - State changes and cancel: the toolbar of the open screen by its own rights; a row whose
//   write failed is dropped by the cancel. Scrolling shows the code in the screen's panel.
class TDMVen : public QObject
{
    Q_OBJECT
public:
    explicit TDMVen(QObject *owner = nullptr);
    ~TDMVen() override;

    TQuery *QueryPCred;
    TDataSource *DsPCred;
    TUpdateSQL *UsPCred;

    TQuery *QueryReg;
    TDataSource *DsReg;
    TUpdateSQL *UsReg;

    TQuery *QueryRota;
    TDataSource *DsRota;
    TUpdateSQL *UsRota;

    TQuery *QueryPrac;
    TDataSource *dsPrac;
    TUpdateSQL *UsPrac;

    TQuery *QueryRA;
    TDataSource *DsRA;
    TUpdateSQL *UsRA;

    void QueryPCredNewRecord(TDataSet &dataSet);
    void QueryPCredBeforePost(TDataSet &dataSet);
    void QueryPCredAfterPost(TDataSet &dataSet);
    void QueryPCredAfterDelete(TDataSet &dataSet);
    void QueryPCredAfterCancel(TDataSet &dataSet);
    void QueryPCredAfterScroll(TDataSet &dataSet);
    void DsPCredStateChange(QObject *sender);

private:
    void AtualizaBotoesPCred();

    // A register keyed by a code drawn from "seq_" + its table, edited on one screen.
    struct TRegistro
    {
        TQuery *Query = nullptr;
        TDataSource *Fonte = nullptr;
        QString Tabela;
        QString Chave;
        QString CampoFoco;
        std::function<TFormCadastroVenda *()> Tela;
        // After delete and cancel the toolbar follows the program-wide rights (routes).
        bool ToolbarDireitosGlobais = false;
        std::function<void(TDataSet &)> AposRolar;
        std::function<void()> AposMudarEstado;
    };
    TQuery *CriaQuery(const QString &nome, const QString &sql);
    TUpdateSQL *CriaUpdate(const QString &nome, TQuery *query, const QString &tabela,
                           const QString &chave, const QStringList &colunas);
    TDataSource *CriaFonte(const QString &nome, TQuery *query);
    void LigaRegistro(const TRegistro &registro);
    static void AtualizaBotoesRegistro(const TRegistro &registro, bool direitosGlobais);
    void QueryRegAfterScroll(TDataSet &dataSet);
    void DsRegStateChange();

    QList<TQuery *> queries_;
    QList<TDataSource *> fontes_;
};

extern QPointer<TDMVen> DMVen;

// The module, created (owned by the application) when start-up has not made it yet.
TDMVen *ObtemDMVen();

// Registers the registrations' shared data modules with the start-up list.
void RegistrarDataModulesCadastros();
