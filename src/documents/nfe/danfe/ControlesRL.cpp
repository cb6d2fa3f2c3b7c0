/*
 * Builds and measures the pieces that band layouts are made of. The masks turn stored documents,
 * postal codes and telephones into printed text. The label and cell helpers place controls in a
 * container that keeps them, and the text helpers read or set a control without the caller knowing
 * its class. The band functions work on finished layouts: heights come from the visible controls,
 * and a band's start is the sum of the heights before it.
 */
#include "documents/nfe/danfe/ControlesRL.h"

#include "core/validation/Documentos.h"

#include <algorithm>
#include <cmath>

QFont FonteRL(const QString &familia, double pixels, bool negrito)
{
    QFont f(familia);
    // A design height of 16 pixels becomes 12 points.
    f.setPointSizeF(pixels * 72.0 / 96.0);
    f.setBold(negrito);
    return f;
}

QString SoDigitosRL(const QString &texto)
{
    QString r;
    for (const QChar c : texto)
        if (c.isDigit())
            r += c;
    return r;
}

QString FormatarCNPJCPFRL(const QString &documento)
{
    // Counting digits alone lets an already masked document through the same path; with any other
    // count the stored text comes back with its own punctuation.
    const QString digitos = SoDigitosRL(documento);
    if (digitos.size() == 11 || digitos.size() == 14)
        return FormataCPFCNPJ(digitos);
    return documento;
}

QString FormatarCEPRL(int cep)
{
    if (cep <= 0)
        return QString();
    // A number loses its leading zeros, so they are restored first: 1310100 becomes "01310100" and
    // prints as "01310-100".
    const QString d = QString::number(cep).rightJustified(8, u'0');
    return d.left(5) + u'-' + d.mid(5);
}

QString FormatarFoneRL(const QString &fone)
{
    const QString d = SoDigitosRL(fone);
    // The digit count selects the mask: 1133334444 has ten and gives "(11)3333-4444".
    switch (d.size()) {
    case 8:
        return d.left(4) + u'-' + d.mid(4);
    case 9:
        return d.left(5) + u'-' + d.mid(5);
    case 10:
        return u'(' + d.left(2) + u')' + d.mid(2, 4) + u'-' + d.mid(6);
    case 11:
        return u'(' + d.left(2) + u')' + d.mid(2, 5) + u'-' + d.mid(7);
    default:
        return fone.trimmed();
    }
}

TRLLabel *RotuloRL(TRLContainer &dono, int esquerda, int topo, int largura, const QString &texto,
                   const QFont &fonte, TRLAlignment alinhamento)
{
    auto *l = dono.Add<TRLLabel>();
    l->Left = esquerda;
    l->Top = topo;
    l->Width = largura;
    // Turns points back into pixels and adds 3 of slack: a 12-point font gives 16 + 3 = 19.
    l->Height = int(fonte.pointSizeF() * 96.0 / 72.0) + 3;
    l->Caption = texto;
    l->Font = fonte;
    l->Alignment = alinhamento;
    return l;
}

TRLLabel *CelulaRL(TRLContainer &dono, int esquerda, int topo, int largura, int altura,
                   const QString &titulo, const QFont &fonteTitulo, const QFont &fonteValor,
                   int caneta)
{
    auto *d = dono.Add<TRLDraw>();
    d->Left = esquerda;
    d->Top = topo;
    d->Width = largura;
    d->Height = altura;
    d->PenWidth = caneta;
    RotuloRL(dono, esquerda + 3, topo + 1, largura - 6, titulo, fonteTitulo);
    // Returned empty for the caller to fill; it starts 12 pixels down to leave room for the title.
    return RotuloRL(dono, esquerda + 5, topo + 12, largura - 10, QString(), fonteValor);
}

QString TextoRL(const TRLControl *controle)
{
    if (const auto *l = dynamic_cast<const TRLLabel *>(controle))
        return l->Caption;
    if (const auto *m = dynamic_cast<const TRLMemo *>(controle))
        return m->PrintedText();
    if (const auto *a = dynamic_cast<const TRLAngleLabel *>(controle))
        return a->Caption;
    return QString();
}

// A memo's CRLF pairs become single breaks before the split, so no line keeps a stray carriage
// return. A null or another kind of control is left alone.
void DefinirTextoRL(TRLControl *controle, const QString &texto)
{
    if (auto *l = dynamic_cast<TRLLabel *>(controle))
        l->Caption = texto;
    else if (auto *m = dynamic_cast<TRLMemo *>(controle))
        m->Lines =
            QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    else if (auto *a = dynamic_cast<TRLAngleLabel *>(controle))
        a->Caption = texto;
}

void AplicarNomeFonteRL(const std::vector<TRLBand *> &bandas, TNomeFonte nome)
{
    for (TRLBand *b : bandas)
        for (const auto &c : b->Controls) {
            QFont &f = c->Font;
            // An empty family marks a control without a font of its own, which is left as it is.
            if (f.family().isEmpty())
                continue;
            switch (nome) {
            case TNomeFonte::nfTimesNewRoman:
                f.setFamily(QStringLiteral("Times New Roman"));
                break;
            case TNomeFonte::nfCourierNew:
                f.setFamily(QStringLiteral("Courier New"));
                // Taken off the current size, so each further call with this setting shrinks the
                // text by another point.
                f.setPointSizeF(f.pointSizeF() - 1);
                break;
            case TNomeFonte::nfArial:
                f.setFamily(QStringLiteral("Arial"));
                break;
            }
        }
}

int AlturaBandaRL(const TRLBand &banda)
{
    double alcance = 0;
    for (const auto &c : banda.Controls)
        if (c->Visible)
            alcance = std::max(alcance, c->PlacedBox().bottom());
    // Rounds up to whole pixels; the margin keeps a reach of 40.0000001 at 40, while 40.2 gives
    // 41.
    const int altura = int(std::ceil(alcance - 1e-6));
    // AutoSize comes first and can make the band lower than its Height; AutoExpand can just raise
    // it.
    if (banda.AutoSize)
        return altura;
    return banda.AutoExpand ? std::max(banda.Height, altura) : banda.Height;
}

// Hidden bands take no room. A band that is not in the list gets the total height of the visible
// ones.
int TopoBandaRL(const std::vector<TRLBand *> &bandas, const TRLBand *banda)
{
    int topo = 0;
    for (const TRLBand *b : bandas) {
        if (b == banda)
            break;
        if (b->Visible)
            topo += AlturaBandaRL(*b);
    }
    return topo;
}
