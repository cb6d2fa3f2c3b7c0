#pragma once

// The bare side of the pipe-book benchmarks: a libpq result read whole, the field in
// Windows-1252 with "|" and line breaks blanked, and the lines with their counter written by
// plain file writes.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A result's rows, its columns found by name once: a cell's text, number, integer and flag.
struct TTabelaNua
{
    PGresult *r = nullptr;
    int Linhas() const { return PQntuples(r); }
    int Coluna(const char *nome) const
    {
        const int c = PQfnumber(r, nome);
        if (c < 0)
            throw std::runtime_error(std::string("coluna ausente: ") + nome);
        return c;
    }
    const char *T(int l, int c) const { return PQgetvalue(r, l, c); }
    double F(int l, int c) const { return std::strtod(PQgetvalue(r, l, c), nullptr); }
    long I(int l, int c) const { return std::strtol(PQgetvalue(r, l, c), nullptr, 10); }
    bool B(int l, int c) const { return PQgetvalue(r, l, c)[0] == 't'; }
};

// A result read whole (every cell touched once) and cleared with it.
struct TResultadoNua : TTabelaNua
{
    explicit TResultadoNua(PGresult *resultado) : TTabelaNua{resultado}
    {
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            throw std::runtime_error(PQresultErrorMessage(r));
        size_t soma = 0;
        for (int l = 0; l < PQntuples(r); ++l)
            for (int c = 0; c < PQnfields(r); ++c)
                soma += size_t(PQgetlength(r, l, c));
        benchmark::DoNotOptimize(soma);
    }
    ~TResultadoNua() { PQclear(r); }
};

inline TResultadoNua ConsultaNua(PGconn *conexao, const char *sql,
                                 std::vector<const char *> valores)
{
    return TResultadoNua(PQexecParams(conexao, sql, int(valores.size()), nullptr, valores.data(),
                                      nullptr, nullptr, 0));
}

// The field: UTF-8 to Windows-1252 for the Latin-1 letters, "|" and line breaks as blanks.
inline void CampoNua(std::string &linha, const char *texto)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(texto); *p; ++p) {
        if ((*p == 0xC2 || *p == 0xC3) && p[1]) {
            linha += char(*p == 0xC2 ? p[1] : p[1] + 0x40);
            ++p;
        } else if (*p == '|' || *p == '\r' || *p == '\n') {
            linha += ' ';
        } else {
            linha += char(*p);
        }
    }
    linha += '|';
}

inline std::string Digitos(const char *texto)
{
    std::string d;
    for (; *texto; ++texto)
        if (*texto >= '0' && *texto <= '9')
            d += *texto;
    return d;
}

inline std::string Preenche(const std::string &digitos, size_t largura)
{
    return digitos.size() >= largura ? digitos
                                     : std::string(largura - digitos.size(), '0') + digitos;
}

struct TEscritaNua
{
    std::FILE *arquivo;
    std::vector<std::pair<std::string, int>> contagem; // code, lines
    std::vector<char> blocos;                          // each code's block

    // A line of `codigo` in `bloco` (0: the code's first character).
    void Conta(const std::string &codigo, char bloco = 0)
    {
        for (auto &c : contagem)
            if (c.first == codigo) {
                ++c.second;
                return;
            }
        contagem.emplace_back(codigo, 1);
        blocos.push_back(bloco ? bloco : codigo[0]);
    }
    int Bloco(char bloco) const
    {
        int total = 0;
        for (size_t i = 0; i < contagem.size(); ++i)
            if (blocos[i] == bloco)
                total += contagem[i].second;
        return total;
    }
    void Escreve(std::initializer_list<const char *> campos)
    {
        std::string linha = "|";
        for (const char *c : campos)
            CampoNua(linha, c);
        linha += "\r\n";
        std::fwrite(linha.data(), 1, linha.size(), arquivo);
    }
    void Escreve(const std::vector<std::string> &campos)
    {
        std::string linha = "|";
        for (const std::string &c : campos)
            CampoNua(linha, c.c_str());
        linha += "\r\n";
        std::fwrite(linha.data(), 1, linha.size(), arquivo);
    }
    // A line counted in `bloco` (0: its code's first character).
    void Linha(const std::vector<std::string> &campos, char bloco = 0)
    {
        Conta(campos.front(), bloco);
        Escreve(campos);
    }
    void Linha(std::initializer_list<const char *> campos)
    {
        Conta(*campos.begin());
        Escreve(campos);
    }
    void Encerra(const char *codigo)
    {
        Conta(codigo);
        const std::string n = std::to_string(Bloco(codigo[0]));
        Escreve({codigo, n.c_str()});
    }
    // Block 9 (9001, the 9900 lines in order of first use, 9990, 9999) and the file closed.
    void Bloco9()
    {
        Linha({"9001", "0"});
        Conta("9900");
        Conta("9900");
        const size_t entradas = contagem.size();
        for (size_t i = 0; i < entradas; ++i) {
            Conta("9900");
            const std::string n = std::to_string(contagem[i].second);
            Escreve({"9900", contagem[i].first.c_str(), n.c_str()});
        }
        Escreve({"9900", "9990", "1"});
        Conta("9990");
        Escreve({"9900", "9999", "1"});
        Encerra("9990");
        int total = 0;
        for (const auto &c : contagem)
            total += c.second;
        const std::string t = std::to_string(total);
        Escreve({"9999", t.c_str()});
        std::fclose(arquivo);
    }
};
