/*
 * Produces a fixed-width text table of the partners whose state registration fails the check for
 * their state. LeDados reads the candidates and keeps the failing ones in invalidas_, which
 * ImprimeInscricoes then prints one per line. The heading, the rows and the rules all rely on the
 * same inner width of 129 characters.
 */
#include "fiscal/registers/ListagemInscricoesInvalidas.h"

#include "core/data/Conexao.h"
#include "core/validation/InscricaoEstadual.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

namespace {

// Companies, clients (their delivery municipality) and suppliers with the state of their
// municipality; within a type and state by name, so the listing reads the same every time.
const char *const SqlParceiros =
    "select parcnpjcpf, pardes, parierg, munufsigla, 'Empresa' as tipo from par join emp on "
    "parcod = empparcod join mun on parmuncod = muncod union select parcnpjcpf, pardes, parierg, "
    "munufsigla, 'Cliente' as tipo from par join cli on parcod = cliparcod join mun on "
    "climuncodent = muncod union select parcnpjcpf, pardes, parierg, munufsigla, 'Fornecedor' as "
    "tipo from par join forn on parcod = forparcod join mun on parmuncod = muncod order by 5, 4, "
    "2, 1, 3";

// A rule with side bars is 131 characters long: 129 of line plus the two bars.
QString Regra()
{
    return QLatin1Char('|') + TListagemTextoFiscal::Traco(129) + QLatin1Char('|');
}

} // namespace

TListagemInscricoesInvalidas::TListagemInscricoesInvalidas()
{
    Margem = QStringLiteral("  ");
    // Must agree with the 129 written in Regra and with the column widths, or the borders stop
    // lining up.
    LarguraRegra = 129;
    LinhasPorPagina = 80;
}

QString TListagemInscricoesInvalidas::NomeArquivo() const
{
    return QStringLiteral("InscricoesInvalidas.txt");
}

// The leading blank takes the place of the left bar, so the line starts above the first inner
// character.
QString TListagemInscricoesInvalidas::RegraQuebra() const
{
    return QLatin1Char(' ') + Traco(LarguraRegra);
}

// The check runs here and not in the SQL, so every partner is read. One who is both client and
// supplier can appear once under each type.
void TListagemInscricoesInvalidas::LeDados()
{
    // Emptied first so that a second run does not repeat the rows of the previous one.
    invalidas_.clear();
    TQuery q(&dbvux());
    q.SQL().SetText(QString::fromLatin1(SqlParceiros));
    q.Open();
    for (; !q.Eof(); q.Next()) {
        // Filled by position: the order of the selected columns must match the order of the
        // members of TParceiro.
        TParceiro p{q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                    q.Fields(3).AsString(), q.Fields(4).AsString()};
        if (InscricaoEstadualInvalida(p.Inscricao, p.UF))
            invalidas_.append(std::move(p));
    }
}

QStringList TListagemInscricoesInvalidas::LinhasCabecalho() const
{
    const QChar c = QLatin1Char('c');
    // The title line holds 119 + 10 = 129 characters between the bars. The column line holds 20 +
    // 60 + 25 + 10 + 10 = 125 plus four inner bars, again 129.
    return {
        RegraQuebra(),
        QLatin1Char('|') +
            Alinha(QStringLiteral("I N S C R I C O E S   E S T A D U A I S   I N V A L I D A S"),
                   119, c) +
            Alinha(QStringLiteral("Pagina:") + QString::number(Pagina()), 10, c) + QLatin1Char('|'),
        Regra(),
        QLatin1Char('|') + Alinha(QStringLiteral("CNPJ/CPF"), 20, c) + QLatin1Char('|') +
            Alinha(QStringLiteral("RAZAO SOCIAL/NOME"), 60, c) + QLatin1Char('|') +
            Alinha(QStringLiteral("INSCRICAO ATUAL"), 25, c) + QLatin1Char('|') +
            Alinha(QStringLiteral("FEDERACAO"), 10, c) + QLatin1Char('|') +
            Alinha(QStringLiteral("Parceiro"), 10, c) + QLatin1Char('|'),
        Regra()};
}

void TListagemInscricoesInvalidas::ImprimeInscricoes()
{
    const QChar e = QLatin1Char('e');
    const QChar c = QLatin1Char('c');
    // The blank after a bar belongs to the column, so the first three texts are one narrower than
    // their headings: 1 + 19 = 20, 1 + 59 = 60 and 1 + 24 = 25.
    for (const TParceiro &p : invalidas_)
        ImprimeLinha(QStringLiteral("| ") + Alinha(CNPJFormatado(p.Documento), 19, e) +
                     QStringLiteral("| ") + Alinha(p.Nome, 59, e) + QStringLiteral("| ") +
                     Alinha(p.Inscricao, 24, e) + QLatin1Char('|') + Alinha(p.UF, 10, c) +
                     QLatin1Char('|') + Alinha(p.Tipo, 10, c) + QLatin1Char('|'));
}

QStringList TListagemInscricoesInvalidas::LinhasTotal() const
{
    return {RegraQuebra()};
}
