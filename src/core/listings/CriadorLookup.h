#pragma once

#include "core/listings/CriadorSQL.h"
#include "core/listings/LookupDestaque.h"
#include "platform/ui/Control.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class TDataSet;
class TDataSource;

// Wires a code edit (plain or data-aware), its description edits and its list button with one
// call in the screen's creation:
//   TCriadorLookup::Create(EditCliCod, {EditCliDes}, bbCli, sqlCli->Callback());
// Entering the edit registers its code and highlights it; changing it clears the descriptions
// (and the dependants' codes); leaving it looks the code up with the kind-1 statement and
// opens the listing (kind 2) when it is not found; the list button and a space typed in the
// edit open the listing. Only the events the screen left without a handler are taken over:
// a screen handler stays in force (the screen then calls Executar itself), and a screen's own
// click handler on the button is what leaving the edit with a code runs.
//
// The lookup belongs to the code edit and goes with it.
class TCriadorLookup : public QObject
{
    Q_OBJECT
public:
    TCriadorLookup(QWidget *codigo, const QList<QWidget *> &descricoes, QWidget *botao,
                   TSQLLookupEvent sql);
    ~TCriadorLookup() override;

    static TCriadorLookup *Create(QWidget *codigo, const QList<QWidget *> &descricoes,
                                  QWidget *botao, TSQLLookupEvent sql);
    // As Create; the dataset always comes from a data-aware code edit, so the argument plays
    // no part.
    static TCriadorLookup *CreateComDataSet(QWidget *codigo, const QList<QWidget *> &descricoes,
                                            QWidget *botao, TDataSet *dataSet, TSQLLookupEvent sql);
    // Returns the lookup; screens call it after the adjustments.
    TCriadorLookup *Ativar() { return this; }

    // Code edits cleared together with the descriptions when this code changes.
    void DefinirDependentes(const QList<QWidget *> &dependentes);
    const QList<QWidget *> &Dependentes() const { return dependentes_; }
    // The data source whose fields give the listing's column titles and widths (none: the
    // statement's own names); it must outlive the lookup (a data module's).
    void DefinirFonteListagem(TDataSource *fonte) { fonteListagem_ = fonte; }
    // Listing rows whose campo equals valor drawn in cor.
    void DefinirDestaque(const QString &campo, const QString &valor, TColor cor);
    TLookupDestaque *Destaque() const { return destaque_.get(); }

    // With a button as sender: the listing. With the code edit: the code search. True when a
    // row was chosen or the code was found.
    bool Executar(QObject *sender);
    // The code resolved through the listing statement (UsarSQLCodigo off): the typed text
    // first, every row when it finds nothing; a dialog only when several rows remain.
    bool BuscaPorListagem(const QString &sql);

    // True when the edit's text without leading zeros differs from UltimoCodigo.
    bool CodigoAlterado() const;
    QString Codigo() const;
    // The code, or the code list of "VÁRIOS", as an SQL IN list: 1,5 gives '1','5'; each item
    // is one quoted literal whatever was typed. Empty for an empty edit.
    QString CodigosSQLIn() const;

    // Only the keys of FiltraTeclaNumerica (default true); false for letter codes.
    bool FiltrarNumeros() const { return filtrarNumeros_; }
    void SetFiltrarNumeros(bool valor) { filtrarNumeros_ = valor; }
    // The listing takes several rows and the edit may show "VÁRIOS" (default false).
    bool SelecaoMultipla() const { return selecaoMultipla_; }
    void SetSelecaoMultipla(bool valor) { selecaoMultipla_ = valor; }
    // A typed code is resolved with the kind-1 statement (default true), otherwise through
    // the listing statement (BuscaPorListagem).
    bool UsarSQLCodigo() const { return usarSQLCodigo_; }
    void SetUsarSQLCodigo(bool valor) { usarSQLCodigo_ = valor; }
    // The edit's text when it was entered (leading zeros included); emptied by every change.
    QString UltimoCodigo() const { return ultimoCodigo_; }

    QWidget *EditCodigo() const { return codigo_; }
    // The screen's own exit handler of the code edit, left in force (empty when the lookup
    // took the event).
    const TNotifyEvent &SaidaTela() const { return exitTela_; }
    const QList<QWidget *> &Descricoes() const { return descricoes_; }
    QWidget *Botao() const { return botao_; }
    // The dataset of a data-aware code edit's data source; none otherwise.
    TDataSet *DataSet() const;

    // The handlers the lookup installs where the screen had none.
    void EditEnter(QObject *sender);
    void EditChange(QObject *sender);
    void EditExit(QObject *sender);
    void EditKeyPress(QObject *sender, QChar &key);
    void BotaoClick(QObject *sender);

private:
    QString Sql(int tipo);
    bool BuscaCodigo();

    QPointer<QWidget> codigo_;
    QList<QWidget *> descricoes_;
    QList<QWidget *> dependentes_;
    QPointer<QWidget> botao_;
    TSQLLookupEvent sql_;
    TDataSource *fonteListagem_ = nullptr;
    std::unique_ptr<TLookupDestaque> destaque_;
    bool filtrarNumeros_ = true;
    bool selecaoMultipla_ = false;
    bool usarSQLCodigo_ = true;
    QString ultimoCodigo_;

    // The screen's own handlers found at creation.
    TNotifyEvent enterTela_;
    TNotifyEvent changeTela_;
    TNotifyEvent exitTela_;
    TKeyPressEvent keyPressTela_;
    TNotifyEvent cliqueBotaoTela_;
};
