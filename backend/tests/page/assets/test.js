// Drives the bridge the way the real page does, through whichever door served it, and reports
// what it saw with the test command `report`.
const inWindow = location.protocol === 'ovelle:'
const token = new URLSearchParams(location.search).get('token') ?? ''

async function call(cmd, args = {}) {
  const response = await fetch(`/ipc/${encodeURIComponent(cmd)}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Ovelle-Token': token },
    body: JSON.stringify(args),
  })
  return response.json()
}

const seen = []
function onEvent(name, payload) {
  if (name === 'progress') seen.push(payload)
  document.getElementById('events').textContent = `progress: ${seen.join(', ')}`
}

async function main() {
  if (inWindow) {
    window.__ovelleEvent = onEvent
  } else {
    const stream = new EventSource(`/events?token=${token}`)
    stream.addEventListener('progress', (m) => onEvent('progress', JSON.parse(m.data)))
    await new Promise((resolve) => stream.addEventListener('open', resolve, { once: true }))
  }
  const listener = await call('plugin:event|listen', { event: 'progress' })
  const greeting = await call('greet', { name: 'Chromium' })
  document.getElementById('answer').textContent = greeting.ok
  const scan = await call('emit_progress', {})
  while (seen.length < 3) await new Promise((resolve) => setTimeout(resolve, 20))
  await call('report', { listener, greeting, scan, progress: seen, answerShown: document.getElementById('answer').textContent })
}

// In the window the tests drive the page themselves.
if (!inWindow) main().catch((e) => call('report', { failure: String(e) }))
