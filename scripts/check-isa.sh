#!/usr/bin/env bash
# scripts/check-isa.sh <module.so>: fails when the module contains an
# instruction that an AVX-only processor (no AVX2, FMA, F16C, BMI, AVX-512)
# cannot execute, naming each offending instruction.
set -euo pipefail
so=$1
[ -f "$so" ] || { echo "check-isa: no such file $so" >&2; exit 1; }

objdump -d -w -M att "$so" | awk '
  /^[0-9a-f]+ <.*>:$/ { fn = $2; next }
  /^ *[0-9a-f]+:\t/ {
    n = split($0, part, "\t")
    if (n < 3) next
    bytes = part[2]; insn = part[3]
    for (i = 4; i <= n; ++i) insn = insn " " part[i]
    gsub(/^ +| +$/, "", insn); gsub(/ +$/, "", bytes)
    if (insn == "" || insn ~ /^\(bad\)/) next
    split(insn, w, " "); m = w[1]
    if (m ~ /^(rex|data16|addr32|cs|ds|es|fs|gs|ss|lock|rep|repz|repnz|notrack|bnd)/ && length(w) > 1) m = w[2]
    why = ""
    # AVX-512: EVEX prefix (0x62 leads the instruction in 64-bit mode), zmm,
    # opmask registers, or the upper sixteen vector registers.
    split(bytes, b, " "); k = 1
    while (b[k] ~ /^(26|2e|36|3e|64|65|67)$/) ++k
    if (b[k] == "62") why = "AVX-512 (EVEX encoding)"
    else if (insn ~ /%zmm/) why = "AVX-512 (zmm register)"
    else if (insn ~ /%k[0-7]/) why = "AVX-512 (opmask register)"
    else if (insn ~ /%[xy]mm(1[6-9]|2[0-9]|3[01])/) why = "AVX-512 (vector register 16-31)"
    else if (m ~ /^vf(n)?m(add|sub)/ || m ~ /^vfmaddsub|^vfmsubadd/) why = "FMA"
    else if (m ~ /^vcvt(ph2ps|ps2ph)/) why = "F16C"
    else if (m ~ /^(andn|bextr|blsi|blsr|blsmsk|bzhi|pdep|pext|rorx|sarx|shlx|shrx|mulx|lzcnt|movbe|adcx|adox)/) why = "BMI/LZCNT/MOVBE"
    else if (m ~ /^(vpbroadcast|vbroadcasti128|vextracti128|vinserti128|vperm2i128|vpermd|vpermq|vpermps|vpermpd|vpblendd|vpmaskmov|vpsllv|vpsrlv|vpsrav|vgather|vpgather)/) why = "AVX2"
    else if (m ~ /^vbroadcasts[sd]/ && insn ~ /^[^ ]+ +%xmm/) why = "AVX2 (broadcast from a register)"
    else if (m ~ /^vp/ && insn ~ /%ymm/ && m !~ /^(vpermilps|vpermilpd|vperm2f128|vptest)/) why = "AVX2 (256-bit integer)"
    else if (m ~ /^vmovntdqa/ && insn ~ /%ymm/) why = "AVX2 (256-bit integer)"
    if (why != "") { printf "%s: %s  in %s\n", why, insn, fn; bad++ }
  }
  END {
    if (bad) { printf "check-isa: %d instruction(s) above AVX\n", bad > "/dev/stderr"; exit 1 }
  }' || exit 1
echo "check-isa: $so contains no instruction above AVX"
