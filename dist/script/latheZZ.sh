#!/bin/bash
# A body of revolution from a Lua script: latheZZ.sh <script>  (lathe <script>).
. "$(dirname "${BASH_SOURCE[0]}")/kvcase.sh"
exec "$kv_bin/lathe" "$@"
