#!/bin/bash
# Boots Debian's installed kernel once under QEMU (TCG: KVM hangs on the
# machines this is built on) with rc-loopback, a LIRC transmitter whose
# signals loop back into the kernel's own decoders, and runs a command
# inside it: the host's / is shared read-only over 9p and chrooted into,
# OUT_DIR is shared writable at the same path, so the command reads and
# writes the host's files where they are.
#   boot.sh OUT_DIR SECONDS COMMAND [ARG...]
# OUT_DIR gets the initramfs, console.log (QEMU's serial console) and
# status (the command's exit status, written by the guest). Ends with the
# command's status; 124 when the guest did not power off within SECONDS.
set -euo pipefail
out=$(realpath "$1") seconds=$2
# The source tree, whose files the command runs (kept visible in the guest
# even where it lies under /tmp or /run, which the guest mounts afresh).
src=$(realpath "$(dirname "$0")/../..")
shift 2
kver=${ZAPLINE_KERNEL_VERSION:-$(ls /lib/modules | sort -V | tail -n 1)}
kernel=/boot/vmlinuz-$kver
qemu=$(command -v qemu-system-x86_64 || echo qemu-system-x86_64)
for need in "$kernel" /bin/busybox "$qemu"; do
  [ -e "$need" ] ||
    { echo "boot.sh: no $need (tools/setup-debian installs it)" >&2; exit 2; }
done

root=$out/initramfs
rm -rf "$root" "$out/status" "$out/console.log"
mkdir -p "$root"/{bin,proc,sys,dev,host,hostro,lib/modules}
cp /bin/busybox "$root/bin/busybox"

# The modules and what they need, in modprobe's order, each once.
modules=(virtio_pci 9pnet_virtio 9p evdev rc-core rc-loopback)
for decoder in /lib/modules/"$kver"/kernel/drivers/media/rc/ir-*-decoder.*
do
  name=$(basename "$decoder")
  modules+=("${name%%.ko*}")
done
: >"$root/modules"
for module in "${modules[@]}"; do
  modprobe -S "$kver" --show-depends "$module" | awk '$1 == "insmod" {print $2}'
done | awk '!seen[$0]++' | while read -r file; do
  # Compressed modules are unpacked: busybox's insmod takes plain ones.
  name=$(basename "$file")
  name=${name%.xz}
  name=${name%.zst}
  case $file in
    *.xz) xz -dc "$file" >"$root/lib/modules/$name" ;;
    *.zst) zstd -qdc "$file" >"$root/lib/modules/$name" ;;
    *) cp "$file" "$root/lib/modules/$name" ;;
  esac
  echo "/lib/modules/$name" >>"$root/modules"
done

# The command, quoted for the guest's shell.
command=$(printf '%q ' "$@")
cat >"$root/init" <<INIT
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for module in \$(cat /modules); do
  insmod \$module || echo "insmod \$module failed"
done
opts=trans=virtio,version=9p2000.L,msize=512000
mount -t 9p -o \$opts,ro,cache=loose host /host
mount -t proc proc /host/proc
mount -t sysfs sys /host/sys
mount -t devtmpfs dev /host/dev
# The tests write their files in a fresh /tmp; a source tree of the host
# below /tmp or /run (a clone in /tmp) is bound back over it.
case $(printf '%q' "$src")/ in
  /tmp/*|/run/*) under_tmp=1 ;;
  *) under_tmp= ;;
esac
[ -z "\$under_tmp" ] || mount -o bind /host$(printf '%q' "$src") /hostro
mount -t tmpfs tmp /host/tmp
mount -t tmpfs run /host/run
if [ -n "\$under_tmp" ]; then
  mkdir -p /host$(printf '%q' "$src")
  mount -o bind /hostro /host$(printf '%q' "$src")
fi
# Last, so that it may lie under /tmp too.
mkdir -p /host$(printf '%q' "$out") 2>/dev/null
mount -t 9p -o \$opts out /host$(printf '%q' "$out")
chroot /host /usr/bin/env -i HOME=/tmp LANG=C.UTF-8 \
  PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin $command
echo \$? >/host$(printf '%q' "$out")/status
sync
poweroff -f
INIT
chmod +x "$root/init"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) \
  >"$out/initramfs.cpio.gz"

status=0
share=security_model=none,multidevs=remap
timeout --kill-after=10 "$seconds" qemu-system-x86_64 \
  -accel tcg -smp 2 -m 1024 -nographic -no-reboot -monitor none \
  -kernel "$kernel" -initrd "$out/initramfs.cpio.gz" \
  -append "console=ttyS0 quiet panic=-1 rdinit=/init" \
  -virtfs "local,path=/,mount_tag=host,$share,readonly=on" \
  -virtfs "local,path=$out,mount_tag=out,$share" \
  </dev/null >"$out/console.log" 2>&1 || status=$?
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
  echo "boot.sh: the guest did not end within $seconds s; its console:" >&2
  tail -n 30 "$out/console.log" >&2
  exit 124
fi
if [ ! -f "$out/status" ]; then
  echo "boot.sh: the guest ended without running the command; its console:" >&2
  tail -n 30 "$out/console.log" >&2
  exit 1
fi
exit "$(cat "$out/status")"
