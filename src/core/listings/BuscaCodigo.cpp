#include "core/listings/BuscaCodigo.h"

#include "core/data/ConsultaSQL.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/text/ValoresSQL.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"

namespace {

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

bool Encontrado(const Variant &valores)
{
    return !ValorCodigoNaoEncontrado(Elemento(valores, 0));
}

bool AtivoEBotao(QWidget *codigo, QObject *botao)
{
    TForm *form = GetParentForm(codigo);
    return form && botao && form->ActiveControl() == botao;
}

} // namespace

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
    const Variant valores = RetornaValorSQL(sqlCodigo, Variant(texto));
    if (Encontrado(valores)) {
        const int quantos = Quantidade(valores);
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
    if (texto.isEmpty())
        return BuscaPorCodigo(fonte, codigo, descricoes, limitar, codigosPrimeiro, botao, sqlLista,
                              sqlCodigo);
    if (texto == QStringLiteral("VÁRIOS"))
        return true;
    const QString digitos = ExtraiDigitos(texto);
    if (digitos.isEmpty())
        return MostraListagemMultipla(fonte, {codigo}, limitar, codigosPrimeiro,
                                      AtivoEBotao(codigo, botao), sqlLista, descricoes);
    if (digitos != texto)
        DefineTextoControle(codigo, digitos);
    return BuscaPorCodigo(fonte, codigo, descricoes, limitar, codigosPrimeiro, botao, sqlLista,
                          sqlCodigo);
}

bool BuscaCodigoGrid(TDBGrid *grid, const QList<TField *> &campos, bool codigosPrimeiro,
                     const QString &sqlLista, const QString &sqlCodigo)
{
    TField *selecionado = grid ? grid->SelectedField() : nullptr;
    if (!selecionado)
        return false;
    TDataSet *dados = selecionado->DataSet();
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
    const Variant valores = RetornaValorSQL(sqlCodigo, selecionado->Value());
    if (Encontrado(valores)) {
        editar();
        const int quantos = Quantidade(valores);
        for (int i = 0; i < campos.size() && i < quantos; ++i)
            if (campos.at(i))
                campos.at(i)->SetValue(Elemento(valores, i));
        LookupConcluido = true;
        return true;
    }
    if (!MostraListagemGrid(grid, campos, codigosPrimeiro, false, sqlLista))
        Abort();
    return true;
}
