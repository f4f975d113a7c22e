// Building the page's elements: a tag with attributes and children.

// An element with `attributes` and `children` (strings become text).
export function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  node.append(...children);
  return node;
}

// Text that screen readers say and the eye does not see.
export function spoken(text) {
  return el('span', { class: 'visually-hidden' }, text);
}
