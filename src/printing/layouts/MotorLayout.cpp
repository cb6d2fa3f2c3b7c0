#include "printing/layouts/MotorLayout.h"

#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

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

TParteSegmento TParteSegmento::DeValor(const QString &nome, const QString &mascara)
{
    TParteSegmento parte;
    parte.Tipo = TTipoParte::ValorExecucao;
    parte.Texto = nome;
    parte.Mascara = mascara;
    return parte;
}

TSegmento TSegmento::De(QList<TParteSegmento> partes, int largura, char alinhamento, bool cortar)
{
    TSegmento segmento;
    segmento.Partes = std::move(partes);
    segmento.Largura = largura;
    segmento.Alinhamento = QLatin1Char(alinhamento);
    segmento.Cortar = cortar;
    return segmento;
}

TMotorLayout::TMotorLayout(const TDescricaoLayout &descricao, TImpressaoMatricial &saida)
    : descricao_(descricao), saida_(saida)
{
}

void TMotorLayout::DefineConjunto(const QString &nome, TDataSet *conjunto)
{
    conjuntos_.insert(nome, conjunto);
}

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
    if (pagina.LinhasPorPagina > 0) {
        saida_.LinhasPorPagina = pagina.LinhasPorPagina;
        saida_.GuardaPagina = pagina.LinhasPorPagina;
    }
    saida_.ModoQuebraGuarda = pagina.ModoQuebra;
    saida_.FimDeLinhaQuebraGuarda = pagina.FimDeLinhaQuebra;
}

bool TMotorLayout::CondicaoValida(const QString &nome) const
{
    if (nome.isEmpty())
        return true;
    const auto condicao = condicoes_.constFind(nome);
    if (condicao == condicoes_.constEnd())
        throw Exception(QStringLiteral("Condição de layout desconhecida: ") + nome);
    return (*condicao)();
}

QString TMotorLayout::ComporParte(const TParteSegmento &parte) const
{
    switch (parte.Tipo) {
    case TTipoParte::Literal:
        return parte.Texto;
    case TTipoParte::ValorExecucao: {
        const auto numero = numeros_.constFind(parte.Texto);
        if (numero != numeros_.constEnd())
            return parte.Mascara.isEmpty() ? FloatToStr(*numero)
                                           : FormatFloat(parte.Mascara, *numero);
        const auto valor = valores_.constFind(parte.Texto);
        if (valor == valores_.constEnd())
            throw Exception(QStringLiteral("Valor de layout desconhecido: ") + parte.Texto);
        return *valor;
    }
    case TTipoParte::Campo: {
        TDataSet *conjunto = conjuntos_.value(parte.Conjunto);
        if (!conjunto)
            throw Exception(QStringLiteral("Conjunto de dados de layout desconhecido: ") +
                            parte.Conjunto);
        const TField &campo = conjunto->FieldByName(parte.Campo);
        if (parte.Mascara.isEmpty())
            return campo.AsString();
        if (campo.DataType() == ftDate || campo.DataType() == ftDateTime ||
            campo.DataType() == ftTime)
            return FormatDateTime(parte.Mascara, campo.AsDateTime());
        return FormatFloat(parte.Mascara, campo.AsFloat());
    }
    }
    return QString();
}

QString TMotorLayout::Controle(const QByteArray &bytes, TModoSaida modo) const
{
    if (bytes.isEmpty() || (saida_.EmArquivo() && modo == TModoSaida::SoImpressora))
        return QString();
    return QString::fromLatin1(bytes);
}

QString TMotorLayout::ComporSegmento(const TSegmento &segmento) const
{
    if (!CondicaoValida(segmento.Condicao))
        return QString();
    QString texto;
    for (const TParteSegmento &parte : segmento.Partes)
        texto += ComporParte(parte);
    if (segmento.Largura > 0)
        texto = AlinhaTexto(texto, segmento.Largura, segmento.Alinhamento, segmento.Cortar);
    return Controle(segmento.ControleAntes, segmento.ModoControle) + texto +
           Controle(segmento.ControleDepois, segmento.ModoControle);
}

QString TMotorLayout::JuntaSegmentos(const QList<TSegmento> &segmentos) const
{
    QString texto;
    for (const TSegmento &segmento : segmentos)
        texto += ComporSegmento(segmento);
    return texto;
}

QString TMotorLayout::ComporSegmentos(const QList<TSegmento> &segmentos) const
{
    return QString(descricao_.Pagina.Margem, QLatin1Char(' ')) + JuntaSegmentos(segmentos);
}

void TMotorLayout::ImprimeLinha(const TLinhaLayout &linha)
{
    if (!CondicaoValida(linha.Condicao))
        return;
    ImprimeTexto(JuntaSegmentos(linha.Segmentos), linha.LinhaAlvo);
}

void TMotorLayout::ImprimeTexto(const QString &texto, int alvo)
{
    const int limite = descricao_.Pagina.AlvoLimite;
    if (limite > 0 && alvo >= limite) {
        saida_.ImprimirControle(QByteArrayLiteral("\x0c\r\n"));
        alvo = 0;
    }
    while (alvo > saida_.Linha)
        saida_.ImprimirLinha(descricao_.Pagina.LinhaEmBranco);
    saida_.ImprimirLinha(QString(descricao_.Pagina.Margem, QLatin1Char(' ')) + texto);
}

void TMotorLayout::ImprimeTabela(const QString &nome)
{
    const auto tabela = descricao_.Tabelas.constFind(nome);
    if (tabela == descricao_.Tabelas.constEnd())
        throw Exception(QStringLiteral("Tabela de layout desconhecida: ") + nome);
    for (const TLinhaLayout &linha : *tabela)
        ImprimeLinha(linha);
}

void TMotorLayout::ImprimeSegmentos(const QList<TSegmento> &segmentos)
{
    saida_.ImprimirLinha(ComporSegmentos(segmentos));
}
