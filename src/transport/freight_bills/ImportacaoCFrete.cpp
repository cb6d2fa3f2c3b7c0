/*
 * Turns the sheet into one insert statement. Importar settles what all rows share (the CFOP and
 * the earliest date of use), then walks the rows, reads the cells through Valor, Inteiro and
 * Emissao, and appends one value per row to ten parallel lists. Those readers refuse a cell by
 * throwing ELinhaImportacao, which the loop rethrows with the row number, leaving the transaction
 * scope unconfirmed. Once all rows have passed, the numbers are compared with the stored bills and
 * the lists are bound as PostgreSQL arrays.
 */
#include "transport/freight_bills/ImportacaoCFrete.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/files/Planilha.h"
#include "platform/rtl/Exceptions.h"
#include "shell/Feriados.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

#include <memory>

namespace {

// Why a row cannot be imported.
class ELinhaImportacao : public Exception
{
public:
    using Exception::Exception;
};

// Being noreturn, it can end a function that owes a value, as in Emissao. The separate exception
// type lets the row loop add the row number to refusals while other errors, such as a failed
// query, pass through unchanged.
[[noreturn]] void Recusa(const QString &motivo)
{
    throw ELinhaImportacao(motivo);
}

// An empty cell counts as 0 and a number cell is taken as it is. Text is read the Brazilian way
// first, then with a decimal point: "1.234,56" gives 1234.56 at once, while "1234.56" fails the
// first reading, its point not being a valid thousands separator, and gives 1234.56 in the second.
double Valor(const TCelulaPlanilha &c, int coluna)
{
    if (c.IsEmpty())
        return 0;
    if (c.Tipo == TCelulaPlanilha::tcNumero)
        return c.Numero;
    const QString texto = c.AsString().trimmed();
    bool ok = false;
    double v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto, &ok);
    if (!ok)
        v = QLocale::c().toDouble(texto, &ok);
    if (!ok)
        Recusa(QStringLiteral("valor inválido na coluna %1: ").arg(coluna) + texto);
    return v;
}

qint64 Inteiro(const TCelulaPlanilha &c, const QString &oque)
{
    const QString texto = c.AsString().trimmed();
    bool ok = false;
    const qint64 v = texto.toLongLong(&ok);
    // Empty text and decimals fail the conversion. A date cell is refused by its type, whatever
    // its text looks like.
    if (!ok || c.Tipo == TCelulaPlanilha::tcData)
        Recusa(oque + QStringLiteral(" inválido: ") + texto);
    return v;
}

QDateTime Emissao(const TCelulaPlanilha &c)
{
    if (c.Tipo == TCelulaPlanilha::tcData && c.DataHora.isValid())
        return c.DataHora;
    const QString texto = c.AsString().trimmed();
    // The whole text must match a format, so "01/02/2024 10:30" fails the first two and is taken
    // by the third. The day comes first: this is 1 February.
    for (const char *formato : {"dd/MM/yyyy", "dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm"}) {
        const QDateTime d = QDateTime::fromString(texto, QLatin1String(formato));
        if (d.isValid())
            return d;
    }
    Recusa(QStringLiteral("data de emissão inválida: ") + texto);
}

} // namespace

QDate TImportacaoCFrete::PrimeiroDiaUtil(const QDate &lancamento)
{
    // The search starts at day 1 of the month, so 03/05 and 20/05 give the same result.
    return ProximoDiaUtil(true, QDate(lancamento.year(), lancamento.month(), 1));
}

int TImportacaoCFrete::Importar(const TPlanilha &planilha, const TParametrosImportacaoCFrete &p)
{
    const QString sqlUf = QStringLiteral(
        "select munufsigla from par join mun on parmuncod = muncod where parcod = :0");
    const bool mesmoEstado = RetornaValorSQL(sqlUf, Variant(Sessao.CodigoEmpresa)).AsString() ==
                             RetornaValorSQL(sqlUf, Variant(p.Fornecedor)).AsString();
    // One CFOP serves all rows, because the carrier is chosen once for the whole import and not
    // read from the sheet.
    const QString cfop = mesmoEstado ? QStringLiteral("1352") : QStringLiteral("2352");
    // Midnight makes a bill emitted on that very day, at whatever hour, compare as not earlier and
    // keep its own date.
    const QDateTime inicioUso(PrimeiroDiaUtil(p.Lancamento), QTime(0, 0));

    // The rows read and checked first (each recipient looked up once), then written by one
    // statement whose row values are bound as arrays.
    static const char dono = 0;
    // The address of the static, not its value, identifies this function to the scope. An
    // exception below skips Confirmar, and then no row is kept.
    TEscopoTransacao transacao(&dono);
    QHash<QString, Variant> destinatarios;
    QHash<int, int> linhaDoNumero;
    QStringList numeros, codigos, emissoes, usos, fretes, bases, aliquotas, icmss, isentos, totais;
    // QString::number writes a decimal point in any locale (1234.5 becomes "1234.500000"). A
    // decimal comma would split the value in two inside an array literal.
    const auto decimal = [](double v) { return QString::number(v, 'f', 6); };
    // Row 1 is skipped as the heading. The first row with an empty column 1 ends the reading, so
    // rows below a gap are not imported.
    for (int linha = 2; !planilha.Celula(linha, 1).IsEmpty(); ++linha) {
        try {
            const int numero =
                int(Inteiro(planilha.Celula(linha, 4), QStringLiteral("número do conhecimento")));
            // The map serves twice: here it finds a number repeated in the sheet, and after the
            // loop it tells which row holds a number already stored. With 1500 in rows 3 and 9,
            // the error is "Linha 9: conhecimento 1500 repetido (linha 3)."
            if (linhaDoNumero.contains(numero))
                Recusa(QStringLiteral("conhecimento %1 repetido (linha %2).")
                           .arg(numero)
                           .arg(linhaDoNumero.value(numero)));
            linhaDoNumero.insert(numero, linha);
            const QDateTime emissao = Emissao(planilha.Celula(linha, 5));
            // The later of the two dates. With a first working day of 02/05, an emission of 28/04
            // is used on 02/05 and one of 10/05 on 10/05.
            const QDateTime uso = emissao >= inicioUso ? emissao : inicioUso;
            const TCelulaPlanilha celulaDocumento = planilha.Celula(linha, 9);
            const QString texto = celulaDocumento.AsString().trimmed();
            const qint64 digitos =
                Inteiro(celulaDocumento, QStringLiteral("CNPJ/CPF do destinatário"));
            // A number cell loses leading zeros, so they are put back: more than 11 characters are
            // padded to 14, others to 11. The 13 digits 9876543000112 become 09876543000112.
            const QString documento =
                QString::number(digitos).rightJustified(texto.size() > 11 ? 14 : 11, u'0');
            if (!destinatarios.contains(documento)) {
                const std::unique_ptr<TQuery> parceiro =
                    AbreConsultaSQL(QStringLiteral("select parcod from par where parcnpjcpf = :0"),
                                    Variant(documento));
                // A document without a partner goes in as Null, which the test below turns into
                // the refusal.
                destinatarios.insert(documento, parceiro->Eof() ? Variant::Null()
                                                                : parceiro->Fields(0).Value());
            }
            const Variant destinatario = destinatarios.value(documento);
            if (destinatario.IsNull())
                Recusa(QStringLiteral("Destinatário não cadastrado: ") + documento);
            const QString tipoFrete = planilha.Celula(linha, 15).AsString().trimmed().toUpper();
            const double aliquota = Valor(planilha.Celula(linha, 23), 23);
            const double total = Valor(planilha.Celula(linha, 20), 20);
            const double coluna22 = Valor(planilha.Celula(linha, 22), 22);
            numeros << QString::number(numero);
            codigos << QString::number(destinatario.AsInteger());
            emissoes << emissao.date().toString(Qt::ISODate);
            usos << uso.date().toString(Qt::ISODate);
            fretes << (tipoFrete == QLatin1String("CIF")   ? QStringLiteral("0")
                       : tipoFrete == QLatin1String("FOB") ? QStringLiteral("1")
                                                           : QStringLiteral("2"));
            // Column 22 lands in one of two places. With 500 there and a rate of 12, the base is
            // 500 and the exempt amount 0; with a rate of 0, base and ICMS are 0 and the exempt
            // amount is 500. Column 24 is not read in the second case.
            bases << decimal(aliquota != 0 ? coluna22 : 0);
            aliquotas << decimal(aliquota);
            icmss << decimal(aliquota != 0 ? Valor(planilha.Celula(linha, 24), 24) : 0);
            isentos << decimal(aliquota != 0 ? 0 : coluna22);
            totais << decimal(total);
        } catch (const ELinhaImportacao &e) {
            throw Exception(QStringLiteral("Linha %1: ").arg(linha) + e.Message());
        }
    }
    if (numeros.isEmpty()) {
        // With no rows the scope is confirmed unchanged, and the queries below do not run on empty
        // arrays.
        transacao.Confirmar();
        return 0;
    }
    // The elements are joined without quotes, which works because the lists hold just digits,
    // decimals and ISO dates. A list of free text would need quoting.
    const auto lista = [](const QStringList &valores) {
        return Variant(QLatin1Char('{') + valores.join(u',') + QLatin1Char('}'));
    };
    const QString serie = p.Serie.trimmed().toUpper();
    // A bill of the carrier already stored with one of the numbers is named by its row.
    const std::unique_ptr<TQuery> existente = AbreConsultaSQL(
        QStringLiteral("select min(cfrete_conhecimento) from cfrete where cfrete_empparcod = :0 "
                       "and cfrete_serie = :1 and cfrete_fornecedor_cod = :2 and "
                       "cfrete_conhecimento = any(cast(:3 as integer[]))"),
        VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(serie), Variant(p.Fornecedor),
                    lista(numeros)}));
    // min() returns one row even when nothing matches, holding Null, so there is no end-of-data
    // test. Of several stored bills, the one with the lowest number is named.
    if (!existente->Fields(0).IsNull()) {
        const int numero = existente->Fields(0).AsInteger();
        throw Exception(QStringLiteral("Linha %1: ").arg(linhaDoNumero.value(numero)) +
                        QStringLiteral("já existe um Conhecimento de Frete %1 série %2 deste "
                                       "fornecedor.")
                            .arg(numero)
                            .arg(serie));
    }
    // Parameters :0 to :5 are shared by all rows; :6 to :15 are the lists, in the order of the
    // columns of l. unnest pairs them by position, so the loop must add one value to each list per
    // row; a shorter list would be filled up with nulls.
    ExecutaSQL(
        QStringLiteral(
            "insert into cfrete (cfrete_id, cfrete_empparcod, cfrete_tipo, cfrete_conhecimento, "
            "cfrete_serie, cfrete_subserie, cfrete_modelo, cfrete_destinatario_cod, cfrete_demi, "
            "cfrete_dlan, cfrete_situacao, cfrete_frete, cfrete_fornecedor_cod, cfrete_cfop, "
            "cfrete_comp_bcicms, cfrete_comp_aliqicms, cfrete_comp_vicms, cfrete_comp_isento, "
            "cfrete_comp_outros, cfrete_comp_totalserv) select nextval('seq_cfrete'), :0, 'E', "
            "l.numero, :1, :2, :3, l.destinatario, l.emissao, l.uso, 'N', l.frete, :4, :5, "
            "l.base, l.aliquota, l.icms, l.isento, 0, l.total from unnest(cast(:6 as "
            "integer[]), cast(:7 as integer[]), cast(:8 as date[]), cast(:9 as date[]), cast(:10 "
            "as varchar[]), cast(:11 as numeric[]), cast(:12 as numeric[]), cast(:13 as "
            "numeric[]), cast(:14 as numeric[]), cast(:15 as numeric[])) with ordinality as "
            "l(numero, destinatario, emissao, uso, frete, base, aliquota, icms, isento, total, "
            "ordem) order by l.ordem"),
        VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(serie),
                    Variant(p.SubSerie.trimmed().toUpper()), Variant(p.Modelo),
                    Variant(p.Fornecedor), Variant(cfop), lista(numeros), lista(codigos),
                    lista(emissoes), lista(usos), lista(fretes), lista(bases), lista(aliquotas),
                    lista(icmss), lista(isentos), lista(totais)}));
    const int gravados = int(numeros.size());
    transacao.Confirmar();
    return gravados;
}
