/*
 * Chooses the columns that a post has to write and turns them into SQL text for the query's update
 * object; running it is left to the dataset. MontaSQLGravacao wraps MontaComandosGravacao and
 * turns a missing required field into a warning and an abort. The order matters: required fields,
 * state, column choice, normalising, text. The column pairs live in one table shared by the whole
 * program, so they must be registered before the first post that needs them.
 */
#include "core/data/MontaSQLGravacao.h"

#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace {

// tabela.segundoNome (lower case) -> primeiroNome
QHash<QString, QString> &Pares()
{
    // Created on first use, so a registration that runs during static initialisation finds the
    // table ready.
    static QHash<QString, QString> pares;
    return pares;
}

QString ChavePar(const QString &tabela, const QString &coluna)
{
    // Both parts are trimmed and lowered, so " Cli " with "NOME" and "cli" with "nome" share the
    // key "cli.nome".
    return tabela.trimmed().toLower() + u'.' + coluna.trimmed().toLower();
}

bool CampoTexto(const TField &campo)
{
    return IsTextFieldType(campo.DataType());
}

bool SemValor(const TField &campo)
{
    // An empty text counts as missing even when it is not NULL; a number 0 is a value.
    if (campo.DataType() == ftString || campo.DataType() == ftFixedChar ||
        campo.DataType() == ftMemo || campo.DataType() == ftBlob)
        return campo.AsString().isEmpty();
    return campo.IsNull();
}

void VerificaObrigatorios(TDataSet &dataSet)
{
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField &campo = dataSet.Fields(i);
        if (!campo.Required() || !SemValor(campo))
            continue;
        throw TExcecaoDataSet(QStringLiteral("É obrigatório o preenchimento do campo \"") +
                                  campo.DisplayLabel() + u'"',
                              true, &campo);
    }
}

bool ParticipaGravacao(const TField &campo)
{
    return campo.FieldKind() == fkData && !campo.ReadOnly() && !campo.IsBlob();
}

bool Alterado(const TField &campo)
{
    // Compares values, not edits: a field changed and then typed back to its old value is not
    // written.
    return !SameFieldValue(campo.Value(), campo.OldValue());
}

// A column of the statement and the field whose value it takes.
struct Coluna
{
    QString nome;
    TField *valor;
};

// The columns of the statement in field order: each taking-part field under its own name, the
// second name of a pair under its first name when the query also has the first.
std::vector<Coluna> ColunasGravacao(TDataSet &dataSet, const QString &tabela, bool insercao)
{
    std::vector<TField *> participantes;
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        if (ParticipaGravacao(dataSet.Fields(i)))
            participantes.push_back(&dataSet.Fields(i));

    // Each participant's first name (empty when it is no second name) looked up once, and by
    // lower-case name the first participant so named and the participants that are second
    // names of it, in field order: a table of a hundred columns is not searched pair by pair.
    const QString chaveTabela = tabela.trimmed().toLower();
    std::vector<QString> primeiros;
    primeiros.reserve(participantes.size());
    QHash<QString, TField *> porNome;
    QHash<QString, std::vector<TField *>> segundos;
    for (TField *campo : participantes) {
        const QString nome = campo->FieldName().trimmed().toLower();
        primeiros.push_back(Pares().value(chaveTabela + u'.' + nome));
        if (!porNome.contains(nome))
            porNome.insert(nome, campo);
        if (!primeiros.back().isEmpty())
            segundos[primeiros.back()].push_back(campo);
    }
    // An insert takes whatever is not NULL; an update takes what changed, including a field
    // cleared to NULL.
    auto temValor = [insercao](const TField &campo) {
        return insercao ? !campo.IsNull() : Alterado(campo);
    };

    std::vector<Coluna> colunas;
    for (size_t i = 0; i < participantes.size(); ++i) {
        TField *campo = participantes[i];
        // Holds only when the first name takes part too; if that field is absent or read-only, the
        // second is written under its own name.
        if (!primeiros[i].isEmpty() && porNome.contains(primeiros[i]))
            continue; // written under the first name
        TField *gemeo = nullptr;
        const auto s = segundos.constFind(campo->FieldName().trimmed().toLower());
        if (s != segundos.cend())
            for (TField *outro : *s)
                if (outro != campo) {
                    gemeo = outro;
                    break;
                }
        // The field's own value wins over its twin's. With the pair (nome, apelido) and only
        // apelido changed, the entry is column nome with the field apelido, giving "nome =
        // :apelido"; with both changed it is "nome = :nome".
        if (temValor(*campo))
            colunas.push_back({campo->FieldName(), campo});
        else if (gemeo && temValor(*gemeo))
            colunas.push_back({campo->FieldName(), gemeo});
    }
    return colunas;
}

QStringList NomesChave(const Variant &nomesChave)
{
    QStringList nomes;
    if (nomesChave.IsArray()) {
        for (int i = 0; i < nomesChave.ArrayLength(); ++i)
            nomes << VarToStr(nomesChave[i]);
    } else if (!VarToStr(nomesChave).isEmpty()) {
        nomes << VarToStr(nomesChave);
    }
    return nomes;
}

} // namespace

void RegistraParColunas(const QString &tabela, const QString &primeiroNome,
                        const QString &segundoNome)
{
    // Keyed by the second name, so one first name may have several; registering the same second
    // name again replaces its first.
    Pares().insert(ChavePar(tabela, segundoNome), primeiroNome.trimmed().toLower());
}

QString PrimeiroNomeColuna(const QString &tabela, const QString &coluna)
{
    return Pares().value(ChavePar(tabela, coluna));
}

void LimpaParesColunas()
{
    Pares().clear();
}

void NormalizaEspacosCampo(TField *campo)
{
    // A NULL must leave here, since SetAsString would store a text in its place; ususenha is left
    // out because blanks can be part of a password.
    if (!campo || campo->Tag() != 0 || !CampoTexto(*campo) || campo->IsNull() ||
        campo->FieldName().compare(QStringLiteral("ususenha"), Qt::CaseInsensitive) == 0)
        return;
    const QString texto = campo->AsString();
    const QString normalizado = RemoveRepeticaoCaractere(texto.trimmed(), u' ');
    if (normalizado != texto)
        campo->SetAsString(normalizado);
}

void MontaSQLGravacao(TDataSource *fonte, const QString &tabela, const Variant &nomesChave)
{
    try {
        MontaComandosGravacao(fonte, tabela, nomesChave);
    } catch (const TExcecaoDataSet &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        // Raises EAbort, so the post that led here does not go on; other kinds of exception pass
        // through unchanged.
        Abort();
    }
}

void MontaComandosGravacao(TDataSource *fonte, const QString &tabela, const Variant &nomesChave)
{
    TDataSet *dataSet = fonte ? fonte->DataSet() : nullptr;
    if (!dataSet)
        throw Exception(QStringLiteral("Fonte de dados sem tabela."));
    VerificaObrigatorios(*dataSet);

    const TDataSetState estado = dataSet->State();
    if (estado != dsEdit && estado != dsInsert)
        return;
    auto *query = qobject_cast<TQuery *>(dataSet);
    TUpdateSQL *atualizacao = query ? query->UpdateObject() : nullptr;
    if (!atualizacao)
        throw Exception(QStringLiteral("A tabela de ") + tabela +
                        QStringLiteral(" não tem objeto de atualização."));

    // A row inserted in the cache and not yet written (its first save failed) is still
    // written by an insert, whatever its state now.
    const bool insercao = estado == dsInsert || dataSet->UpdateStatus() == usInserted;
    const std::vector<Coluna> colunas = ColunasGravacao(*dataSet, tabela, insercao);
    if (colunas.empty())
        return;
    // Done after the columns were chosen, so a change that amounts only to extra blanks is still
    // written, with the normalised value. The field itself is changed, not a copy.
    for (const Coluna &coluna : colunas)
        NormalizaEspacosCampo(coluna.valor);

    QStringList linhas;
    if (insercao) {
        linhas << QStringLiteral("insert into ") + tabela;
        for (size_t i = 0; i < colunas.size(); ++i)
            linhas << (i == 0 ? QStringLiteral("(") : QStringLiteral(" , ")) + colunas[i].nome;
        linhas << QStringLiteral(")") << QStringLiteral("values");
        // Same order as the column list above; the parameter bears the name of the field that
        // holds the value, which for a pair can be the second name.
        for (size_t i = 0; i < colunas.size(); ++i)
            linhas << (i == 0 ? QStringLiteral("(:") : QStringLiteral(" , :")) +
                          colunas[i].valor->FieldName();
        linhas << QStringLiteral(")");
        atualizacao->InsertSQL().Assign(linhas);
        return;
    }

    linhas << QStringLiteral("update ") + tabela << QStringLiteral(" set ");
    for (size_t i = 0; i < colunas.size(); ++i)
        linhas << (i == 0 ? QString() : QStringLiteral(" , ")) + colunas[i].nome +
                      QStringLiteral(" = :") + colunas[i].valor->FieldName();
    linhas << QStringLiteral(" where ");
    const QStringList chaves = NomesChave(nomesChave);
    // The OLD_ parameters stand for the values as read, so a row whose key was edited is still
    // found: for a key cod changed from 5 to 7, the row is searched with cod = 5.
    for (qsizetype i = 0; i < chaves.size(); ++i)
        linhas << (i == 0 ? QString() : QStringLiteral(" and ")) + chaves[i] +
                      QStringLiteral(" = :OLD_") + chaves[i];
    atualizacao->ModifySQL().Assign(linhas);
}
