#pragma once

#include "platform/rtl/Exceptions.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QObject;
class TControl;
class TCustomEdit;
class TDataSet;
class TField;
class TPageControl;

// A bad value of a dataset field: carries the field so the catcher can bring the user to it.
class TExcecaoDataSet : public Exception
{
public:
    // With foco, the field's control takes the focus at once.
    TExcecaoDataSet(const QString &mensagem, bool foco, TField *campo);
    QString ClassName() const override { return QStringLiteral("TExcecaoDataSet"); }
    TField *Campo() const { return campo_; }

private:
    TField *campo_;
};

// A bad value typed in a control (an edit that is not bound to a field): carries the control.
class TExcecaoEdit : public Exception
{
public:
    // With foco, the control takes the focus at once (when it can take it).
    TExcecaoEdit(const QString &mensagem, bool foco, TControl *controle);
    QString ClassName() const override { return QStringLiteral("TExcecaoEdit"); }
    // The control; null once it is gone.
    TControl *Controle() const { return widget_ ? controle_ : nullptr; }

private:
    TControl *controle_;
    QPointer<QWidget> widget_;
};

// The standard field checks. Each raises TExcecaoDataSet (focus on, carrying the field) with
// the standard message, or with `mensagem` when it is not ''.
class Validar
{
public:
    // "Preencha o campo: " + display name, when the field's text is ''.
    static void CampoTextoPreenchido(TField &campo, const QString &mensagem = QString());
    // "Preencha o campo: " + display name, when the field is NULL.
    static void CampoPreenchido(TField &campo, const QString &mensagem = QString());
    // "O campo: " + display name + " deve ser maior que zero", when the value is 0 or less.
    static void CampoMaiorQueZero(TField &campo, const QString &mensagem = QString());
    static void CampoPreenchidoMaiorQueZero(TField &campo, const QString &mensagem = QString());
    // "O valor de: " + display label + " deve ser maior que " / " deve ser menor que " + the
    // bound as "#,##0.00"; a value equal to a bound passes.
    static void CampoEntre(TField &campo, const QString &mensagem, double minimo, double maximo);
    // As CampoEntre, on the length of the field's text, with the display name.
    static void TamanhoCampoEntre(TField &campo, const QString &mensagem, double minimo,
                                  double maximo);
    // Raises `mensagem` as a plain exception when the dataset has no rows.
    static void DataSetComRegistros(TDataSet &dataSet, const QString &mensagem);

    // The control checks: each raises TExcecaoEdit carrying the edit, with the standard message
    // or `mensagem` when it is not '', focusing the edit when `foco` is set.
    // "Preencha o campo: " + the edit's hint, when its text is ''.
    static void EditPreenchido(TCustomEdit *edit, const QString &mensagem = QString(),
                               bool foco = true);
    // "O campo: " + hint + " deve ser maior que zero", when ExtraiValor of the text is 0 or less.
    static void EditMaiorQueZero(TCustomEdit *edit, const QString &mensagem = QString(),
                                 bool foco = true);
    static void EditPreenchidoMaiorQueZero(TCustomEdit *edit, const QString &mensagem = QString(),
                                           bool foco = true);
    // The text must be "S" or "N" exactly (an empty text fails): 'Informe o valor para "<rotulo>",
    // "S" para Sim ou "N" para Não', always focusing the edit.
    static void EditSimNao(TCustomEdit *edit, const QString &rotulo);

    // Discount percentages go from 0 to 100 on every screen that takes one:
    // MensagemPercentualDesconto with `nome`, else the field's display label.
    static void CampoPercentualDesconto(TField &campo, const QString &nome = QString());
    static void EditPercentualDesconto(TCustomEdit *edit, const QString &nome, bool foco = true);
};

// The rule and its text: "O valor de: " + nome + " deve estar entre 0,00 e 100,00.".
bool PercentualDescontoValido(double percentual);
QString MensagemPercentualDesconto(const QString &nome);
// The field refuses, as it is set, a discount percentage outside 0 to 100 (its OnValidate; a
// handler it had runs first). A NULL value passes.
void LimitaPercentualDesconto(TField &campo);

// Showing a caught validation exception as a warning (MostraMensagem, flag 4).

// Selects the page of the field (its Tag is the page index; a tag beyond the last page leaves
// the page as it is), focuses the field's control and shows the message.
void MostraExcecaoDataSet(const TExcecaoDataSet &e, TPageControl *paginas = nullptr);
// Sets `limpar` to NULL, focuses the exception's field and shows the message.
void MostraExcecaoLimpandoCampo(const TExcecaoDataSet &e, TField &limpar);
// Focuses the control and shows the message.
void MostraExcecaoEdit(const TExcecaoEdit &e);

// The code typed in a data-aware code edit must exist. `sqlLookup` is the lookups' statement
// callback (TSQLLookupEvent: sender, tipo, sql), asked for the kind-1 statement that reads the
// descriptions by code (":0" the code). True when the control is not a data-aware edit, when
// the callback gives no statement for it, when its text is empty, or when the statement finds a
// row for the text; otherwise raises 'Código "<display name of the edit's field>" inexistente!'.
// Save buttons run it on the focused control.
bool ValidaCodigoExistente(QObject *controle,
                           const std::function<void(QObject *, int, QString &)> &sqlLookup);

// Database refusals in Portuguese, for every exception handler: the text the user reads for a
// refusal of the server (never the server's own text), or '' when `e` is not one.
// - a constraint with a text of its own (a table in Excecoes.cpp): that text, e.g.
//   nf_numero_proprio_key "Número de nota fiscal já utilizado nesta série: " + the number;
// - 23503, a row still in use: "Exclusão Rejeitada. Registro está sendo utilizado em " + the
//   using table's name + "!" ("Alteração Rejeitada. …" when an update changed the key);
// - 23503, a code that does not exist: "Código informado não cadastrado em " + the register's
//   name + ".";
// - 23505: "Registro já cadastrado em " + the table's name + ".";
// - 23502: "É obrigatório o preenchimento do campo \"" + COLUMN + "\" em " + name + ".";
// - 23514: "Valor não permitido em " + the table's name + ".";
// - 22003, a number beyond its column: "Valor fora do limite permitido para o campo.";
// - 55P03 (another station's row lock): "Registro em uso por outra estação. Tente novamente.";
// - a lost connection (SQLSTATE class 08, or the connection is gone): "Perda de conexão.".
// Names come from NomeTabelaUsuario.
QString TextoRecusaBanco(const Exception &e);

// TextoRecusaBanco, else the data layer's own texts in Portuguese (TraduzExcecao: a value or
// date a field refused …), else the exception's own message.
QString TextoExcecao(const Exception &e);

// The name users know a table by ("cli" -> "Clientes"), else the table's own name.
QString NomeTabelaUsuario(const QString &tabela);

// True when `e` tells that the shared connection (dbvux), once open, is gone: a database
// error marked as a lost connection or of SQLSTATE class 08, or any database error while dbvux
// is no longer connected. A first connect that failed is no loss.
bool ConexaoPerdida(const Exception &e);

// What the main form does while the shared connection is down: AoPerder pauses its timers,
// AoRestaurar (after a reconnect) restores the session (the session row) and resumes them.
struct TEventosConexao
{
    std::function<void()> AoPerder;
    std::function<void()> AoRestaurar;
};
TEventosConexao &EventosConexao();

// The "Perda de conexão" path, for every exception handler: when `e` is a lost connection,
// AoPerder runs and the user is asked once "Perda de conexão com o servidor.\r\nDeseja
// reconectar?"; "Sim" closes and opens dbvux again (its AfterConnect sets the session's
// company), then AoRestaurar runs; a failed reconnect shows "Não conseguiu conectar ao
// servidor.". Failures while the question is open show nothing. No statement text is ever
// shown. True when `e` was a lost connection (handled here), false otherwise.
bool TrataPerdaConexao(const Exception &e);

// The handlers' way of showing a caught exception: TrataPerdaConexao, else TextoExcecao as a
// warning (MostraMensagem, flag 4).
void MostraTextoExcecao(const Exception &e);
