#pragma once

#include "core/forms/FormBase.h"

#include <QDateTime>
#include <QPointer>

class TBitBtn;
class TDBGrid;
class TDataSource;
class TMemo;
class TPanel;
class TQuery;

// "Valida Query": a support person types a statement, runs it on the shared database and looks
// at its rows in a read-only grid, or exports them. Opened by the form key "formvalidaquery";
// one instance (FormValidaQuery), cleared when it goes.
//
// Only the support login, or a login holding a right on the form key "formvalidaquery", may use
// it: the screen checks this itself (the menu only hides it), shows "Usuário sem permissão para
// acessar a tela Valida Query." and closes when shown without it, and runs no statement.
//
// The statement runs as typed, inside a transaction of its own. A statement that changed data
// (a data-modifying statement, or a query that writes) is kept only when the user confirms;
// anything else is rolled back, and the transaction never stays open.
class TFormValidaQuery : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormValidaQuery(QWidget *parent = nullptr);
    ~TFormValidaQuery() override;

    TPanel *PanelTitulo;
    TMemo *MemoSQL;
    TBitBtn *bbSelecionar;
    TBitBtn *bbExportar;
    TQuery *QConsulta;
    TDataSource *DsConsulta;
    TDBGrid *DBGridConsulta;

    // The export file without extension: the desktop folder, "Valida Query " and the moment
    // as dd-mm-yyyy hhmmss.
    static QString NomeArquivoExportacao(const QDateTime &momento);

    // Runs the statement into QConsulta (see the class comment). A statement that returns no
    // rows and changed nothing raises the database error; one that changed data asks whether
    // to keep the changes instead.
    void ExecutaInstrucao(const QString &sql);

    // True for the support login and for a login with any right on "formvalidaquery".
    static bool AcessoPermitido();

    void FormShow(QObject *sender) override;
    void bbSelecionarClick(QObject *sender);
    void bbExportarClick(QObject *sender);
};

extern QPointer<TFormValidaQuery> FormValidaQuery;
