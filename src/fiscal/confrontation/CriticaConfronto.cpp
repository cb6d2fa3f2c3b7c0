/*
 * Lays out the result of a finished comparison as text lines and delivers them as bytes or as a
 * desktop file that is then opened. LinhasCritica is the one source of both, so they carry the
 * same content. It only reads the run: the period, the variant and the three critique lists must
 * be filled before. The lines of those lists are printed as they come, under column headings built
 * here.
 */
#include "CriticaConfronto.h"

#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Processes.h"

#include <QDir>

namespace {

constexpr int LarguraCabecalho = 143;
// The eleven columns take 123 characters and the bars between them 10. The origin column adds 6 +
// 1, which gives the 140 used below, and the three RTF columns 12 + 3, which gives 155. A changed
// column width has to be carried into all three numbers.
constexpr int LarguraSemPar = 133;

QString Tracos(int largura)
{
    return QStringLiteral(" |") + RepeteCaractere(u'-', largura) + u'|';
}

// " |" then each title centred in its width and followed by "|".
QString CabecalhoColunas(bool origem, bool rtf)
{
    struct TColuna
    {
        const char *titulo;
        int largura;
    };
    static const TColuna nota[] = {{"Nota", 9}, {"Serie", 5}};
    static const TColuna rtfColunas[] = {{"Dia", 4}, {"UF", 4}, {"Sta", 4}};
    static const TColuna valores[] = {{"Parceiro", 11},    {"CNPJ", 18},      {"CFOP", 4},
                                      {"Val.Contab.", 15}, {"Base ICMS", 13}, {"Aliq", 5},
                                      {"ICMS", 13},        {"Isento", 15},    {"Outros", 15}};
    QString linha = QStringLiteral(" |");
    if (origem)
        linha += RepeteCaractere(u' ', 6) + u'|';
    // Takes each table by reference to array, which keeps its length for the loop although the
    // tables differ in size.
    const auto junta = [&linha](const auto &colunas) {
        for (const TColuna &c : colunas)
            linha += CentraConfronto(QString::fromLatin1(c.titulo), c.largura) + u'|';
    };
    // The critique lines are not realigned later, so headings and values line up only while those
    // lines use this same order and these widths.
    junta(nota);
    if (rtf)
        junta(rtfColunas);
    junta(valores);
    return linha;
}

void Secao(QStringList &l, int largura, const QString &titulo, const QString &cabecalho,
           const QStringList &linhas)
{
    if (linhas.isEmpty())
        return;
    l << QStringLiteral(" ") << Tracos(largura)
      << QStringLiteral(" |") + CentraConfronto(titulo, largura) + u'|' << Tracos(largura)
      << cabecalho << Tracos(largura);
    // The added blank is the same indent the frame and the headings have.
    for (const QString &linha : linhas)
        l << u' ' + linha;
}

QStringList LinhasCritica(const TConfrontoFiscal &c)
{
    const bool entradas = c.Variante == TVarianteConfronto::Entradas;
    const bool rtf = VarianteRTF(c.Variante);
    const QString iguais = RepeteCaractere(u'=', LarguraCabecalho);
    QStringList l;
    l << iguais
      << CentraConfronto(entradas ? QStringLiteral("ANALISE DAS NOTAS DE ENTRADA")
                                  : QStringLiteral("ANALISE DAS NOTAS DE SAIDA"),
                         LarguraCabecalho)
      << QStringLiteral("Período avaliado: ") +
             FormatDateTime(QStringLiteral("dd/mm/yyyy"), c.InicioPeriodo) +
             QStringLiteral(" ate ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), c.FimPeriodo)
      << QStringLiteral("Críticas:") << iguais;
    Secao(l, rtf ? 155 : 140, QStringLiteral("DIVERGENCIA DE VALORES"), CabecalhoColunas(true, rtf),
          c.CriticasDivergencia);
    // The two sections of notes without a counterpart share this heading. It has neither the
    // origin nor the RTF columns, even in an RTF run, so one width serves every variant.
    const QString curto = CabecalhoColunas(false, false);
    Secao(l, LarguraSemPar,
          c.Variante == TVarianteConfronto::SaidasPRN
              ? QStringLiteral("NOTA NAO ENCONTRADA NO ORVALEK")
              : QStringLiteral("NOTA NAO ENCONTRADA NO SISTEMA"),
          curto, c.CriticasSemSistema);
    Secao(l, LarguraSemPar, QStringLiteral("NOTA NAO ENCONTRADA NO ARQUIVO"), curto,
          c.CriticasSemArquivo);
    l << QStringLiteral(" ")
      << CentraConfronto(QStringLiteral("================= FIM ================="),
                         LarguraCabecalho);
    return l;
}

} // namespace

QByteArray TextoCritica(const TConfrontoFiscal &c)
{
    QByteArray bytes;
    for (const QString &linha : LinhasCritica(c))
        bytes += TRawPrinter::Encode(linha) + "\r\n";
    return bytes;
}

QString ArquivoCritica(const TConfrontoFiscal &c)
{
    // PRN and RTF exits share one name; only the direction tells the files apart.
    return QDir(PastaDesktop())
        .filePath(c.Variante == TVarianteConfronto::Entradas
                      ? QStringLiteral("Critica - Notas de Entrada.txt")
                      : QStringLiteral("Critica - Notas de Saida.txt"));
}

QString GravaCritica(TConfrontoFiscal &c)
{
    const QString caminho = ArquivoCritica(c);
    TRawPrinter arquivo(TRawPrinter::FileDestination, caminho);
    for (const QString &linha : LinhasCritica(c))
        arquivo.WriteLine(linha);
    // Closed before it is opened, so that the viewer finds the finished file. An exception raised
    // up to here skips the opening.
    arquivo.Close();
    OpenDocument(caminho);
    return caminho;
}

QString GravaCriticaRTF(TConfrontoFiscal &c)
{
    c.Progresso.Painel(1, QStringLiteral("Imprimindo Críticas"));
    // Empties the second progress panel, so no earlier text stands beside the printing message.
    c.Progresso.Painel(2, QString());
    return GravaCritica(c);
}
