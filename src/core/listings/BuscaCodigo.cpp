/*
 * Resolves a typed code to its descriptions and falls back to a listing when the code is not
 * found. The edit searches first decide whether the text can be compared with the code column,
 * then run the statement, judge the first value returned and copy the values by position into the
 * description controls. The grid search takes a similar course with fields in place of controls.
 * LookupConcluido is set when an empty code or a found one settles the search without a listing.
 */
#include "core/listings/BuscaCodigo.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/ConsultaCodigo.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/text/ValoresSQL.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"

#include <QHash>
#include <libpq-fe.h>

namespace {

// Lets a single value be read like an array of one: index 0 gives the value, and an index past the
// end gives an empty Variant instead of an error.
Variant Elemento(const Variant &valores, int i)
{
    if (!valores.IsArray())
        return i == 0 ? valores : Variant();
    return i < valores.ArrayLength() ? valores[i] : Variant();
}

int Quantidade(const Variant &valores)
{
    return valores.IsArray() ? valores.ArrayLength() : 1;
}

// Only the first column decides. A row whose first value is 0 counts as not found even if its
// other columns are filled.
bool Encontrado(const Variant &valores)
{
    return !ValorCodigoNaoEncontrado(Elemento(valores, 0));
}

// True when the server compares the statement's first parameter with a number (the code
// column is numeric): such a code cannot hold letters. The server describes the statement
// once; the answer is kept per statement text. False when it cannot be told.
bool CodigoNumerico(const QString &sql)
{
    static QHash<QString, bool> conhecidos;
    const auto it = conhecidos.constFind(sql);
    if (it != conhecidos.constEnd())
        return it.value();
    PGconn *conexao = dbvux().Connected() ? dbvux().Handle() : nullptr;
    // After an error inside a transaction PostgreSQL refuses further statements until a rollback,
    // so asking would fail. This answer is not kept, and the same statement is asked about again
    // next time.
    if (!conexao || PQtransactionStatus(conexao) == PQTRANS_INERROR)
        return false;
    const TParsedSql analisado = ParseSqlParams(sql);
    // No parameter types are passed, so the server infers them from the statement. The empty name
    // uses the unnamed statement, which the next unnamed prepare replaces.
    PGresult *preparado = PQprepare(conexao, "", analisado.Text.constData(), 0, nullptr);
    const bool preparou = PQresultStatus(preparado) == PGRES_COMMAND_OK;
    PQclear(preparado);
    if (!preparou)
        return false;
    PGresult *descricao = PQdescribePrepared(conexao, "");
    bool numerico = false;
    if (PQresultStatus(descricao) == PGRES_COMMAND_OK && PQnparams(descricao) > 0) {
        switch (PQparamtype(descricao, 0)) {
        case 20:   // bigint
        case 21:   // smallint
        case 23:   // integer
        case 700:  // real
        case 701:  // double precision
        case 1700: // numeric
            numerico = true;
            break;
        default:
            break;
        }
    }
    PQclear(descricao);
    conhecidos.insert(sql, numerico);
    return numerico;
}

bool AtivoEBotao(QWidget *codigo, QObject *botao)
{
    TForm *form = GetParentForm(codigo);
    return form && botao && form->ActiveControl() == botao;
}

} // namespace

namespace {

// The statement run for a typed code: numeric_value_out_of_range is the code refused.
template <typename Consulta> auto ConsultaCodigo(const QString &codigo, Consulta consulta)
{
    try {
        return consulta();
    } catch (const EDatabaseError &e) {
        // A code such as 99999999999 against an integer column ends here and is reported with its
        // text. Other database errors pass on unchanged.
        if (e.SqlState() == QLatin1String("22003"))
            throw Exception(QStringLiteral("Código inválido: ") + codigo);
        throw;
    }
}

} // namespace

Variant ValoresDoCodigo(const QString &sqlCodigo, const QString &codigo)
{
    return ConsultaCodigo(codigo, [&] { return RetornaValorSQL(sqlCodigo, Variant(codigo)); });
}

bool ExisteCodigo(const QString &sqlCodigo, const QString &codigo)
{
    return ConsultaCodigo(codigo, [&] { return ExisteRegistroSQL(sqlCodigo, Variant(codigo)); });
}

bool ValorCodigoNaoEncontrado(const Variant &valor)
{
    switch (valor.Type()) {
    case VarType::Empty:
    case VarType::Null:
        return true;
    case VarType::Integer:
        return valor.AsLargeInt() == 0;
    case VarType::Double:
        return valor.AsFloat() == 0.0;
    case VarType::Date:
        return valor.AsDate() == DataNula().date();
    case VarType::DateTime:
        return valor.AsDateTime() == DataNula();
    case VarType::Time:
        // Fractions of a second are ignored, so half a second past midnight still counts as the
        // empty time.
        return valor.AsTime().hour() == 0 && valor.AsTime().minute() == 0 &&
               valor.AsTime().second() == 0;
    case VarType::String: {
        static const QStringList vazios = {QString(),
                                           QStringLiteral("0"),
                                           QStringLiteral("0,00"),
                                           QStringLiteral("00:00"),
                                           QStringLiteral("01/01/1500"),
                                           QStringLiteral("01/01/1500 00:00"),
                                           QStringLiteral("01/01/1500 00:00:00")};
        // The text must match exactly: "0" and "0,00" count as not found, while "00" or "0,0"
        // count as found.
        return vazios.contains(valor.AsString());
    }
    default:
        return false;
    }
}

bool BuscaPorCodigo(TDataSource *fonte, QWidget *codigo, const QList<QWidget *> &descricoes,
                    bool limitar, bool codigosPrimeiro, QObject *botao, const QString &sqlLista,
                    const QString &sqlCodigo)
{
    if (ListagemAberta)
        return false;
    const QString texto = TextoControle(codigo);
    if (texto.isEmpty()) {
        for (QWidget *descricao : descricoes)
            DefineTextoControle(descricao, QString());
        LookupConcluido = true;
        return false;
    }
    // A numeric code with letters is not looked up (the server would refuse the comparison):
    // it is simply not found.
    const bool valido = SoDigitos(texto) || !CodigoNumerico(sqlCodigo);
    // Digits alone settle the test without asking the server. "12A" against a numeric column
    // leaves an empty Variant and goes on to the listing; against a text column it is looked up as
    // typed.
    const Variant valores = valido ? ValoresDoCodigo(sqlCodigo, texto) : Variant();
    if (valido && Encontrado(valores)) {
        const int quantos = Quantidade(valores);
        // Stops at the shorter of the two lists: with three controls and two columns, the third
        // control keeps its text.
        for (int i = 0; i < descricoes.size() && i < quantos; ++i)
            DefineTextoControle(descricoes.at(i), VariantParaTexto(Elemento(valores, i)));
        LookupConcluido = true;
        return true;
    }
    return MostraListagem(fonte, {codigo}, limitar, codigosPrimeiro, AtivoEBotao(codigo, botao),
                          sqlLista, descricoes);
}

bool BuscaPorCodigoVarios(TDataSource *fonte, QWidget *codigo, const QList<QWidget *> &descricoes,
                          bool limitar, bool codigosPrimeiro, QObject *botao,
                          const QString &sqlLista, const QString &sqlCodigo)
{
    if (ListagemAberta)
        return false;
    const QString texto = TextoControle(codigo);
    // The empty case is left to BuscaPorCodigo, which empties the descriptions and never reaches
    // its listing.
    if (texto.isEmpty())
        return BuscaPorCodigo(fonte, codigo, descricoes, limitar, codigosPrimeiro, botao, sqlLista,
                              sqlCodigo);
    if (texto == QStringLiteral("VÁRIOS"))
        return true;
    const QString digitos = ExtraiDigitos(texto);
    if (digitos.isEmpty())
        return MostraListagemMultipla(fonte, {codigo}, limitar, codigosPrimeiro,
                                      AtivoEBotao(codigo, botao), sqlLista, descricoes);
    // The digits must be written back first, because BuscaPorCodigo reads the edit again: "12-A"
    // becomes "12" and is searched as such.
    if (digitos != texto)
        DefineTextoControle(codigo, digitos);
    return BuscaPorCodigo(fonte, codigo, descricoes, limitar, codigosPrimeiro, botao, sqlLista,
                          sqlCodigo);
}

bool BuscaCodigoGrid(TDBGrid *grid, const QList<TField *> &campos, bool codigosPrimeiro,
                     const QString &sqlLista, const QString &sqlCodigo,
                     const QList<Variant> &parametros)
{
    TField *selecionado = grid ? grid->SelectedField() : nullptr;
    if (!selecionado)
        return false;
    TDataSet *dados = selecionado->DataSet();
    // Called just before fields are written, so a search that finds nothing does not itself put
    // the dataset into edit. A row already being edited or inserted is left in its state.
    const auto editar = [dados] {
        if (dados && dados->State() != dsEdit && dados->State() != dsInsert)
            dados->Edit();
    };
    if (selecionado->IsNull()) {
        editar();
        for (TField *campo : campos)
            if (campo)
                campo->Clear();
        LookupConcluido = true;
        return false;
    }
    // Without extra parameters the code goes in as a plain value. Otherwise it leads an array:
    // code 7 with one parameter 3 is sent as 7, 3 for :0 and :1.
    const Variant valores = RetornaValorSQL(
        sqlCodigo, parametros.isEmpty()
                       ? selecionado->Value()
                       : VarArrayOf(QList<Variant>{selecionado->Value()} + parametros));
    if (Encontrado(valores)) {
        editar();
        const int quantos = Quantidade(valores);
        for (int i = 0; i < campos.size() && i < quantos; ++i)
            if (campos.at(i))
                campos.at(i)->SetValue(Elemento(valores, i));
        LookupConcluido = true;
        return true;
    }
    // Abort raises, so the final return is reached only after a choice in the listing.
    if (!MostraListagemGrid(grid, campos, codigosPrimeiro, false, sqlLista, parametros))
        Abort();
    return true;
}
