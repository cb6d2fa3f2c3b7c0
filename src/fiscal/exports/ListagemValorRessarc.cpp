/*
 * Prints one line per product with the refund value held on the company's stock row. LeDados
 * settles the company, the date and the product list up front, and the header, body and closing
 * methods then read those members without going back to the database. The rules and columns are
 * built by hand, so their widths have to add up to the same 135 characters everywhere.
 */
#include "fiscal/exports/ListagemValorRessarc.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDateTime>

namespace {

QString Divisor()
{
    using L = TListagemTextoFiscal;
    // Columns of 10, 69, 22 and 29 plus five bars make 135; the product lines use the same four
    // widths.
    return QLatin1Char('|') + L::Traco(10) + QLatin1Char('|') + L::Traco(69) + QLatin1Char('|') +
           L::Traco(22) + QLatin1Char('|') + L::Traco(29) + QLatin1Char('|');
}

QString Regra()
{
    return QLatin1Char('|') + TListagemTextoFiscal::Traco(133) + QLatin1Char('|');
}

} // namespace

TListagemValorRessarc::TListagemValorRessarc()
{
    LarguraRegra = 135;
    LinhasPorPagina = 80;
}

QString TListagemValorRessarc::NomeArquivo() const
{
    return QStringLiteral("ValoresDeRessarcimento.txt");
}

void TListagemValorRessarc::LeDados()
{
    const int empresa = Empresa ? Empresa : Sessao.CodigoEmpresa;
    empresa_ = LeEmpresa(empresa);
    // Resolved once per run, so the pages of one listing carry the same date.
    data_ = Data.isValid() ? Data : DataHoraServidor().date();
    produtos_.clear();
    TQuery q(&dbvux());
    q.SQL().SetText(
        QStringLiteral("select procod, cast(segdes || ' ' || marcasdes || ' ' || ssegdes as "
                       "varchar(254)) as des, estvressarc from pro join est on procod = estprocod "
                       "and estempparcod = :empresa ") +
        (Todos ? QString() : QStringLiteral("and estvressarc is not null and estvressarc > 0 ")) +
        QStringLiteral("join seg on segcod = prosegcod join marcas on marcascod = promarcascod "
                       "join sseg on ssegcod = prossegcod order by procod"));
    q.ParamByName(QStringLiteral("empresa")).SetAsInteger(empresa);
    q.Open();
    for (; !q.Eof(); q.Next())
        produtos_.append({q.Fields(0).AsInteger(), q.Fields(1).AsString(), q.Fields(2).AsFloat()});
}

QStringList TListagemValorRessarc::LinhasCabecalho() const
{
    const QChar c = QLatin1Char('c');
    // The "Produto" title spans the code and description columns: 10 + 1 for the bar + 69 = 80.
    return QStringList{
               Traco(135),
               QLatin1Char('|') +
                   Alinha(QStringLiteral("Listagem dos valores para ressarcimento"), 133, c) +
                   QLatin1Char('|'),
           } +
           LinhasEmpresa(empresa_, 132, Pagina(),
                         QStringLiteral("Data : ") + data_.toString(QStringLiteral("dd/MM/yyyy"))) +
           QStringList{Regra(),
                       QLatin1Char('|') + Alinha(QStringLiteral("Produto"), 80, c) +
                           QLatin1Char('|') +
                           Alinha(QStringLiteral("Valor de Ressarcimento"), 22, c) +
                           QLatin1Char('|') + QString(29, QLatin1Char(' ')) + QLatin1Char('|'),
                       Divisor()};
}

void TListagemValorRessarc::ImprimeCorpo()
{
    bool primeiro = true;
    for (const TProduto &p : produtos_) {
        // The rule goes between products: the header already ends with one, and the closing block
        // opens with its own.
        if (!primeiro)
            ImprimeLinha(Divisor());
        primeiro = false;
        // The code is padded with zeros to six digits, 42 becoming "000042"; a longer code keeps
        // its digits.
        ImprimeLinha(QLatin1Char('|') +
                     Alinha(QStringLiteral("%1").arg(p.Codigo, 6, 10, QLatin1Char('0')), 10,
                            QLatin1Char('e')) +
                     QLatin1Char('|') + AlinhaTexto(p.Descricao, 69, QLatin1Char('e'), true) +
                     QLatin1Char('|') + Valor(p.Valor, 22) + QLatin1Char('|') +
                     QString(29, QLatin1Char(' ')) + QLatin1Char('|'));
    }
}

QStringList TListagemValorRessarc::LinhasTotal() const
{
    return {Regra(),
            QLatin1Char('|') + Alinha(QStringLiteral("-    Fim    -"), 133, QLatin1Char('c')) +
                QLatin1Char('|'),
            RepeteCaractere(QLatin1Char('='), 135)};
}

void TListagemValorRessarc::Libera()
{
    produtos_.clear();
}
