/*
 * Turns a layout description into text and sends it to the dot-matrix writer. The run first
 * registers datasets, values and conditions by name; the printing methods then look those names up
 * while a line is composed, and a name that was not registered raises an exception. Composing
 * appends parts to one growing string, segment by segment, behind the page margin.
 * ImprimeComMargem then brings the writer to the target line before the text goes out. The length
 * of the longest line so far is kept to size the next buffer.
 */
#include "printing/layouts/MotorLayout.h"

#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

TParteSegmento TParteSegmento::DeTexto(const QString &texto)
{
    TParteSegmento parte;
    parte.Texto = texto;
    return parte;
}

TParteSegmento TParteSegmento::DeCampo(const QString &conjunto, const QString &campo,
                                       const QString &mascara)
{
    TParteSegmento parte;
    parte.Tipo = TTipoParte::Campo;
    parte.Conjunto = conjunto;
    parte.Campo = campo;
    parte.Mascara = mascara;
    return parte;
}

// The name goes into Texto, where AcrescentaParte looks for it; Campo and Conjunto stay empty.
TParteSegmento TParteSegmento::DeValor(const QString &nome, const QString &mascara)
{
    TParteSegmento parte;
    parte.Tipo = TTipoParte::ValorExecucao;
    parte.Texto = nome;
    parte.Mascara = mascara;
    return parte;
}

// Condicao and the control bytes keep their empty defaults, so a segment built here prints
// unconditionally until the caller sets them.
TSegmento TSegmento::De(QList<TParteSegmento> partes, int largura, char alinhamento, bool cortar)
{
    TSegmento segmento;
    segmento.Partes = std::move(partes);
    segmento.Largura = largura;
    segmento.Alinhamento = QLatin1Char(alinhamento);
    segmento.Cortar = cortar;
    return segmento;
}

// Both arguments are held by reference and must outlive the engine; a temporary description would
// leave descricao_ dangling.
TMotorLayout::TMotorLayout(const TDescricaoLayout &descricao, TImpressaoMatricial &saida)
    : descricao_(descricao), saida_(saida)
{
}

void TMotorLayout::DefineConjunto(const QString &nome, TDataSet *conjunto)
{
    conjuntos_.insert(nome, conjunto);
}

// A second definition under the same name replaces the first, so a value can change between lines.
void TMotorLayout::DefineValor(const QString &nome, const QString &valor)
{
    valores_.insert(nome, valor);
}

void TMotorLayout::DefineValorNumerico(const QString &nome, double valor)
{
    numeros_.insert(nome, valor);
}

void TMotorLayout::DefineCondicao(const QString &nome, std::function<bool()> condicao)
{
    condicoes_.insert(nome, std::move(condicao));
}

void TMotorLayout::PreparaSaida()
{
    const TPaginaLayout &pagina = descricao_.Pagina;
    saida_.ControleInicial = pagina.ControleInicial;
    // With 0 the writer keeps the page length and guard it already had.
    if (pagina.LinhasPorPagina > 0) {
        saida_.LinhasPorPagina = pagina.LinhasPorPagina;
        saida_.GuardaPagina = pagina.LinhasPorPagina;
    }
    saida_.ModoQuebraGuarda = pagina.ModoQuebra;
    saida_.FimDeLinhaQuebraGuarda = pagina.FimDeLinhaQuebra;
}

bool TMotorLayout::CondicaoValida(const QString &nome) const
{
    // An unnamed condition counts as true, which is how lines and segments without a condition get
    // printed.
    if (nome.isEmpty())
        return true;
    const auto condicao = condicoes_.constFind(nome);
    if (condicao == condicoes_.constEnd())
        throw Exception(QStringLiteral("Condição de layout desconhecida: ") + nome);
    // Evaluated anew at each call, so the answer can follow the row the datasets stand on at that
    // moment.
    return (*condicao)();
}

QString TMotorLayout::ComporParte(const TParteSegmento &parte) const
{
    QString texto;
    AcrescentaParte(texto, parte);
    return texto;
}

void TMotorLayout::AcrescentaParte(QString &destino, const TParteSegmento &parte) const
{
    switch (parte.Tipo) {
    case TTipoParte::Literal:
        destino += parte.Texto;
        return;
    case TTipoParte::ValorExecucao: {
        // Numbers are searched before texts: a name defined both ways shows the number. The mask
        // applies to numbers; a text value is added as it is.
        const auto numero = numeros_.constFind(parte.Texto);
        if (numero != numeros_.constEnd()) {
            destino +=
                parte.Mascara.isEmpty() ? FloatToStr(*numero) : FormatFloat(parte.Mascara, *numero);
            return;
        }
        const auto valor = valores_.constFind(parte.Texto);
        if (valor == valores_.constEnd())
            throw Exception(QStringLiteral("Valor de layout desconhecido: ") + parte.Texto);
        destino += *valor;
        return;
    }
    case TTipoParte::Campo: {
        // An unregistered name yields a null pointer here, so it and a name registered with null
        // end in the same exception.
        TDataSet *conjunto = conjuntos_.value(parte.Conjunto);
        if (!conjunto)
            throw Exception(QStringLiteral("Conjunto de dados de layout desconhecido: ") +
                            parte.Conjunto);
        const TField &campo = conjunto->FieldByName(parte.Campo);
        // The column's type picks the formatter, so a mask must be written for that type: a date
        // mask on a numeric column would go to FormatFloat.
        if (parte.Mascara.isEmpty())
            destino += campo.AsString();
        else if (campo.DataType() == ftDate || campo.DataType() == ftDateTime ||
                 campo.DataType() == ftTime)
            destino += FormatDateTime(parte.Mascara, campo.AsDateTime());
        else
            destino += FormatFloat(parte.Mascara, campo.AsFloat());
        return;
    }
    }
}

void TMotorLayout::AcrescentaControle(QString &destino, const QByteArray &bytes,
                                      TModoSaida modo) const
{
    // Bytes meant for the printer alone are left out of a file. Latin-1 turns each byte into the
    // character of the same code, so printer codes can travel inside the line's text.
    if (!bytes.isEmpty() && !(saida_.EmArquivo() && modo == TModoSaida::SoImpressora))
        destino += QLatin1StringView(bytes);
}

namespace {

// The text from `inicio` to the end of `texto` aligned in place as AlinhaTexto aligns it.
void AlinhaFinal(QString &texto, qsizetype inicio, int largura, QChar alinhamento, bool cortar)
{
    // Works on the tail from `inicio`, leaving what the line already holds untouched. With width
    // 3, a cut "12345" becomes "123" for 'e' or 'c' and "345" for 'd', which loses its start. With
    // width 7, a centred "abcd" has n = 3, so one blank goes before it and two after.
    const qsizetype w = qMax(largura, 0);
    const qsizetype tamanho = texto.size() - inicio;
    const qsizetype n = w - tamanho;
    if (n < 0) {
        if (!cortar)
            return;
        if (alinhamento == u'e' || alinhamento == u'c')
            texto.truncate(inicio + w);
        else
            texto.remove(inicio, -n);
        return;
    }
    if (n == 0)
        return;
    qsizetype antes = 0;
    if (alinhamento == u'd')
        antes = n;
    else if (alinhamento == u'c')
        antes = n / 2;
    else if (alinhamento != u'e')
        return;
    // The string grows at the end first; the text then moves right within it. Source and
    // destination may overlap, so the copy runs from the last character backwards, otherwise it
    // would overwrite characters not yet moved.
    texto.resize(texto.size() + n, u' ');
    if (antes > 0) {
        QChar *d = texto.data() + inicio;
        std::move_backward(d, d + tamanho, d + tamanho + antes);
        std::fill(d, d + antes, QChar(u' '));
    }
}

} // namespace

void TMotorLayout::AcrescentaSegmento(QString &destino, const TSegmento &segmento) const
{
    if (!CondicaoValida(segmento.Condicao))
        return;
    AcrescentaControle(destino, segmento.ControleAntes, segmento.ModoControle);
    // Taken after the leading control bytes, so they count neither for the width nor for the cut;
    // the closing bytes are added after alignment for the same reason.
    const qsizetype inicio = destino.size();
    for (const TParteSegmento &parte : segmento.Partes)
        AcrescentaParte(destino, parte);
    if (segmento.Largura > 0)
        AlinhaFinal(destino, inicio, segmento.Largura, segmento.Alinhamento, segmento.Cortar);
    AcrescentaControle(destino, segmento.ControleDepois, segmento.ModoControle);
}

QString TMotorLayout::ComporSegmento(const TSegmento &segmento) const
{
    QString texto;
    AcrescentaSegmento(texto, segmento);
    return texto;
}

QString TMotorLayout::JuntaSegmentos(const QList<TSegmento> &segmentos) const
{
    QString texto;
    texto.reserve(tamanhoLinha_);
    for (const TSegmento &segmento : segmentos)
        AcrescentaSegmento(texto, segmento);
    return texto;
}

QString TMotorLayout::ComporSegmentos(const QList<TSegmento> &segmentos) const
{
    QString texto = Margem();
    for (const TSegmento &segmento : segmentos)
        AcrescentaSegmento(texto, segmento);
    return texto;
}

QString TMotorLayout::Margem() const
{
    // Room is reserved before the blanks are set, so appending the segments seldom reallocates.
    QString texto;
    texto.reserve(tamanhoLinha_);
    texto.resize(descricao_.Pagina.Margem, u' ');
    return texto;
}

void TMotorLayout::ImprimeLinha(const TLinhaLayout &linha)
{
    ImprimeLinha(linha, linha.LinhaAlvo);
}

void TMotorLayout::ImprimeLinha(const TLinhaLayout &linha, int alvo)
{
    // Checked before anything is composed: a line that fails reads no field, writes no blank lines
    // and leaves the writer's position alone.
    if (!CondicaoValida(linha.Condicao))
        return;
    ImprimeComMargem(ComporSegmentos(linha.Segmentos), alvo);
}

void TMotorLayout::ImprimeTexto(const QString &texto, int alvo)
{
    QString linha = Margem();
    linha += texto;
    ImprimeComMargem(linha, alvo);
}

void TMotorLayout::ImprimeComMargem(const QString &linha, int alvo)
{
    // The lines of a layout are about as long as each other: the next one is composed in a
    // buffer of this one's size.
    tamanhoLinha_ = qMax(tamanhoLinha_, linha.size());
    const int limite = descricao_.Pagina.AlvoLimite;
    // With a limit of 60, a target of 62 sends the form feed and becomes 0, so the loop below adds
    // no blank lines.
    if (limite > 0 && alvo >= limite) {
        saida_.ImprimirControle(QByteArrayLiteral("\x0c\r\n"));
        alvo = 0;
    }
    while (alvo > saida_.Linha)
        saida_.ImprimirLinha(descricao_.Pagina.LinhaEmBranco);
    saida_.ImprimirLinha(linha);
}

void TMotorLayout::ImprimeTabela(const QString &nome)
{
    const auto tabela = descricao_.Tabelas.constFind(nome);
    if (tabela == descricao_.Tabelas.constEnd())
        throw Exception(QStringLiteral("Tabela de layout desconhecida: ") + nome);
    // Each line applies its own condition and target, so the table's order matters: a target
    // already passed falls on the next line.
    for (const TLinhaLayout &linha : *tabela)
        ImprimeLinha(linha);
}

// Has no target, so neither the page limit nor the filling with blank lines applies.
void TMotorLayout::ImprimeSegmentos(const QList<TSegmento> &segmentos)
{
    const QString linha = ComporSegmentos(segmentos);
    tamanhoLinha_ = qMax(tamanhoLinha_, linha.size());
    saida_.ImprimirLinha(linha);
}
