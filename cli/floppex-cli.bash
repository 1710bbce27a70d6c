# Bash completion of floppex-cli: its commands, their options, the values of the options
# that take a word from a list, and storage boxes (*.box), folders and files where a
# command takes them. Needs nothing beyond bash itself.

_floppex_cli_files() { # $1: a glob the files must match, or "" for every file
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    if [[ -n $1 ]]; then
        COMPREPLY+=($(compgen -f -X "!$1" -- "$cur") $(compgen -d -- "$cur"))
    else
        COMPREPLY+=($(compgen -f -- "$cur"))
    fi
}

_floppex_cli_folders() {
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    COMPREPLY+=($(compgen -d -- "$cur"))
}

_floppex_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="dump scan update scan-images label drives search find index duplicates damaged
        codepage verify rehash report free labels labeldefs import align render"
    # The options that take the next word as their value.
    local valued=" --home --profile --box --title --title-from --jobs --wait --set --sort --out --pdf
        --printer -P --page --dpi --type --design --disk --first --copies --png --by --limit
        --codepage --dat "
    local box='*.[bB][oO][xX]'
    COMPREPLY=()

    case $prev in
    --home) _floppex_cli_folders; return ;;
    --profile | --out | --pdf | --png) _floppex_cli_files ""; return ;;
    --box) _floppex_cli_files "$box"; return ;;
    --dat) _floppex_cli_files '*.[dD][aA][tT]'; return ;;
    --sort) COMPREPLY=($(compgen -W "disk name ext size date" -- "$cur")); return ;;
    --by) COMPREPLY=($(compgen -W "name name+size name+size+date" -- "$cur")); return ;;
    --title-from) COMPREPLY=($(compgen -W "name label" -- "$cur")); return ;;
    --page) COMPREPLY=($(compgen -W "a4 letter" -- "$cur")); return ;;
    --codepage) COMPREPLY=($(compgen -W "437 850 852 866 932 1252" -- "$cur")); return ;;
    --printer | -P)
        COMPREPLY=($(compgen -W "$(lpstat -e 2>/dev/null)" -- "$cur"))
        return
        ;;
    --title | --jobs | --wait | --set | --dpi | --type | --design | --disk | --first | --copies | --limit)
        return ;;
    esac

    # The command, and how many of its own arguments come before the word completed.
    local i word cmd="" positional=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $valued == *" $word "* ]]; then
            ((i++))
        elif [[ $word == -* ]]; then
            :
        elif [[ -z $cmd ]]; then
            cmd=$word
        else
            ((positional++))
        fi
    done

    if [[ -z $cmd ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--home --profile --help --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    local opts=""
    case $cmd in
    dump) opts="--json" ;;
    scan) opts="--box --title --archives --no-archives --codepage --write-label --wait" ;;
    update) opts="--title --archives --no-archives --changes --wait" ;;
    scan-images) opts="--box --recursive --title-from --jobs --archives --no-archives --codepage --wait" ;;
    label) opts="--set --delete --codepage" ;;
    drives) opts="" ;;
    search) opts="" ;;
    find) opts="--json --csv --count --limit --sort --no-index" ;;
    index) opts="--remove" ;;
    duplicates) opts="--by" ;;
    damaged) opts="" ;;
    codepage) opts="--disk" ;;
    verify) opts="--dat --retitle --jobs" ;;
    rehash) opts="--jobs" ;;
    report) opts="--sort --out --pdf --printer --page --dpi" ;;
    free) opts="" ;;
    labels) opts="--type --design --disk --first --copies --pdf --printer --page --dpi" ;;
    labeldefs) opts="--json" ;;
    import) opts="--out --force" ;;
    align) opts="--type --pdf --printer --page --dpi" ;;
    render) opts="--design --disk --png --dpi" ;;
    *) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$opts --help" -- "$cur"))
        return
    fi

    case $cmd:$positional in
    dump:0 | report:0 | free:0 | labels:0 | render:0 | update:0 | duplicates:* | damaged:* | codepage:0 | verify:0 | rehash:0)
        _floppex_cli_files "$box" ;;
    search:0 | find:0) ;; # the name pattern or comment text, the query
    search:* | find:* | index:*) _floppex_cli_files "$box" ;;
    scan:0 | label:0 | update:1) _floppex_cli_files "" ;; # a folder, an image or a letter
    scan-images:0) _floppex_cli_folders ;;
    import:0) _floppex_cli_files '*.[bBdD][oOtT][xXaA]' ;;
    esac
}

complete -F _floppex_cli floppex-cli
